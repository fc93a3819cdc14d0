#include "game/customization/skin_item_ui.h"

#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/customization/customization_controller.h"

namespace game {

void SkinItemUI::init(const engine::Ref<Skin>& skin_to_show, bool is_unlocked) {
  skin = skin_to_show;
  skin_image->set_enabled(true);
  skin_image->sprite = skin->sprite;
  check_image->set_enabled(false);
  set_unlocked(is_unlocked);
}

// Assigns no skin, which is what makes a tap on an unfilled tile do nothing.
void SkinItemUI::init_empty() {
  skin_image->set_enabled(false);
}

void SkinItemUI::set_unlocked(bool is_unlocked) {
  lock_image->set_enabled(!is_unlocked);
  // The lock's own marks (its "?") go with it: an owned tile shows no trace of the lock.
  for (engine::Text* mark :
       lock_image->game_object().get_components_in_children<engine::Text>(true))
    mark->set_enabled(!is_unlocked);
  skin_image->color = is_unlocked ? engine::Color::white() : color_locked;
}

void SkinItemUI::set_selected(bool is_selected) {
  check_image->set_enabled(is_selected);
}

void SkinItemUI::on_tap() {
  // An empty tile stands for no skin: there is nothing to wear.
  if (!skin || !CustomizationController::instance) return;
  // The screen refuses locked and already worn skins by returning false, leaving the marks
  // unchanged.
  if (CustomizationController::instance->on_skin_selected(skin->index)) set_selected(true);
}

const engine::MethodTable& SkinItemUI::methods() const {
  static const auto table =
      engine::MethodTable::of<SkinItemUI>(Behaviour::methods(), {{"on_tap", &SkinItemUI::on_tap}});
  return table;
}

}  // namespace game
