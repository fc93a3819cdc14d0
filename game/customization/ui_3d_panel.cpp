/*
 * Passes requests for the character preview on to its parts: a skin index goes to the skin
 * controller, and a camera preset writes the camera offset and switches the floor to match. The
 * camera and the skin controller must be assigned before these calls, while the floor may be left
 * empty.
 */
#include "game/customization/ui_3d_panel.h"

#include "engine/scene/game_object.h"

namespace game {

void UI3DPanel::set_skins(int my_skin_index) {
  my_skin_controller->init(my_skin_index);
}

// The camera applies the offset in its own frame tick, so a preset takes effect on the next frame.
void UI3DPanel::set_camera_top() {
  camera_ui3d->camera_offset = kCameraTop;
  if (stage) stage->set_active(false);
}

void UI3DPanel::set_camera_mid_high() {
  camera_ui3d->camera_offset = kCameraMidHigh;
  if (stage) stage->set_active(true);
}

void UI3DPanel::set_camera_mid() {
  camera_ui3d->camera_offset = kCameraMid;
  if (stage) stage->set_active(true);
}

void UI3DPanel::show() {
  game_object().set_active(true);
}

void UI3DPanel::hide() {
  game_object().set_active(false);
}

// The table is built once, on the first call, and adds these names to those of Behaviour.
const engine::MethodTable& UI3DPanel::methods() const {
  static const auto table = engine::MethodTable::of<UI3DPanel>(
      Behaviour::methods(), {{"set_camera_top", &UI3DPanel::set_camera_top},
                             {"set_camera_mid_high", &UI3DPanel::set_camera_mid_high},
                             {"set_camera_mid", &UI3DPanel::set_camera_mid},
                             {"show", &UI3DPanel::show},
                             {"hide", &UI3DPanel::hide}});
  return table;
}

}  // namespace game
