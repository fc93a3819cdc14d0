#include "game/character/key_controls.h"

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace game {

using engine::Key;

engine::Vec2 KeyControls::key_direction() const {
  const engine::Input& in = scene().service<engine::Input>();
  // Letters are text while a field is being edited.
  const bool letters = !in.text_input_active();
  auto held = [&](Key arrow, Key letter) {
    return in.key_held(arrow) || (letters && in.key_held(letter));
  };
  const float x =
      (held(Key::RIGHT, Key::D) ? 1.0f : 0.0f) - (held(Key::LEFT, Key::A) ? 1.0f : 0.0f);
  const float y = (held(Key::UP, Key::W) ? 1.0f : 0.0f) - (held(Key::DOWN, Key::S) ? 1.0f : 0.0f);
  return {x, y};
}

void KeyControls::update() {
  if (!player_input) return;
  if (!made_) {
    driver_ = ControlPadDriver(scene().service<engine::Input>(), player_input->virtual_stick, {});
    made_ = true;
  }
  if (!player_input->game_object().active_in_hierarchy()) {
    // The controls are hidden (menus, results): nothing to press, and nothing left pressed.
    driver_.release_all();
    held_ = {0, 0};
    return;
  }
  const engine::Input& in = scene().service<engine::Input>();
  // A pad's stick steers in any direction; keys (and the d-pad) in eight.
  const engine::Vec2 analog = in.analog_stick();
  const engine::Vec2 dir = analog != engine::Vec2(0, 0) ? analog : key_direction();
  // Held keys press again every frame: a stick the race reset meanwhile is deflected again.
  if (dir != engine::Vec2(0, 0))
    driver_.hold_stick(dir);
  else if (held_ != engine::Vec2(0, 0))
    driver_.release_stick();
  held_ = dir;
  // A jump is a press, as the jump button's own: raised at once, not on the key's release.
  if (in.key_pressed(Key::SPACE)) player_input->on_fire_button(true);
}

void KeyControls::on_disable() {
  driver_.release_all();
  held_ = {0, 0};
}

}  // namespace game
