#include "game/ui/button_sound.h"

#include "engine/scene/game_object.h"
#include "game/ui/audio_controller.h"

namespace game {

void ButtonSound::start() {
  button = game_object().get_component<engine::Button>();
  if (button) button->on_click.add_listener(*this, "on_click");
}

void ButtonSound::on_click() {
  // A scene without the controller (a test of another screen) simply stays silent.
  if (AudioController::instance) AudioController::instance->play_ui_button(clip);
}

const engine::MethodTable& ButtonSound::methods() const {
  static const auto table = engine::MethodTable::of<ButtonSound>(
      Behaviour::methods(), {{"on_click", &ButtonSound::on_click}});
  return table;
}

}  // namespace game
