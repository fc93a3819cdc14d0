/*
 * Switches skin objects by index, gathering the list only while it is empty; an unmatched index
 * hides them all.
 */
#include "game/character/player_skin_controller.h"

#include "engine/scene/game_object.h"

namespace game {

void PlayerSkinController::init(int skin_index) {
  if (skins.empty())
    for (Skin* s : game_object().get_components_in_children<Skin>(true)) skins.emplace_back(s);
  for (const auto& s : skins)
    if (s) s->game_object().set_active(s->index == skin_index);
}

}  // namespace game
