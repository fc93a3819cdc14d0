/*
 * Opens and closes the reveal panel: opening dresses and frames the preview before activating the
 * panel, while closing takes two steps, a fade-out clip and then deactivation.
 */
#include "game/customization/skin_unlocked_controller.h"

#include "engine/scene/game_object.h"
#include "game/profile/data_manager.h"
#include "game/ui/panel_fade.h"

namespace game {

void SkinUnlockedController::show() {
  ui3d_panel->my_skin_controller->init(DataManager::instance().user_data.current_skin);
  ui3d_panel->set_camera_mid_high();
  ui3d_panel->show();
  game_object().set_active(true);
}

// Only starts the clip; the object stays active so the fade can be seen, until fadeout_ended
// switches it off.
void SkinUnlockedController::hide() {
  animation->play(kFadeoutClipName);
}

void SkinUnlockedController::fadeout_ended() {
  game_object().set_active(false);
}

const engine::MethodTable& SkinUnlockedController::methods() const {
  static const auto table = engine::MethodTable::of<SkinUnlockedController>(
      Behaviour::methods(), {{"show", &SkinUnlockedController::show},
                             {"hide", &SkinUnlockedController::hide},
                             {"fadeout_ended", &SkinUnlockedController::fadeout_ended}});
  return table;
}

}  // namespace game
