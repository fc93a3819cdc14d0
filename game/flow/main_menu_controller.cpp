/*
 * Opens and closes the menu panel together with its 3D preview, which must be assigned; the camera
 * framing is set before each showing.
 */
#include "game/flow/main_menu_controller.h"

#include "engine/scene/game_object.h"
#include "game/customization/ui_3d_panel.h"
#include "game/profile/coins_controller.h"

namespace game {

void MainMenuController::show() {
  ui3dpanel->set_camera_mid_high();
  ui3dpanel->show();
  game_object().set_active(true);
  // A scene without a coin counter still gets its menu.
  if (CoinsController::instance) CoinsController::instance->show();
}

void MainMenuController::hide() {
  ui3dpanel->hide();
  game_object().set_active(false);
}

const engine::MethodTable& MainMenuController::methods() const {
  // Built on the first call, then shared by every instance.
  static const auto table = engine::MethodTable::of<MainMenuController>(
      Behaviour::methods(),
      {{"show", &MainMenuController::show}, {"hide", &MainMenuController::hide}});
  return table;
}

}  // namespace game
