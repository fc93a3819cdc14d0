#include "game/character/key_controls.h"

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/character/virtual_stick.h"

namespace game {

using engine::Key;

engine::Vec2 KeyControls::key_direction() const {
  const engine::Input& in = scene().service<engine::Input>();
  // Letters are text while a field is being edited.
  const bool letters = !in.text_input_active();
  auto held = [&](DirectionKeys keys) {
    return in.key_held(keys.arrow) || (letters && in.key_held(keys.letter));
  };
  const float x = (held(kRight) ? 1.0f : 0.0f) - (held(kLeft) ? 1.0f : 0.0f);
  const float y = (held(kUp) ? 1.0f : 0.0f) - (held(kDown) ? 1.0f : 0.0f);
  return {x, y};
}

void KeyControls::on_enable() {
  if (listener_ == 0)
    listener_ = scene().service<engine::Input>().add_event_listener([this] { read_keys(); });
}

void KeyControls::on_disable() {
  if (listener_ != 0) scene().service<engine::Input>().remove_event_listener(listener_);
  listener_ = 0;
  let_go();
}

void KeyControls::let_go() {
  if (held_ != engine::Vec2(0, 0) && player_input && player_input->virtual_stick)
    player_input->virtual_stick->let_go();
  held_ = {0, 0};
}

void KeyControls::read_keys() {
  if (!player_input || !player_input->virtual_stick) return;
  // A paused race's keys work its menus (space presses a focused row there): none of them may
  // reach the character when the race goes on. The stick is read afresh on the first frame after.
  if (scene().paused()) return;
  if (!player_input->game_object().active_in_hierarchy()) {
    // The controls are hidden (menus, results): nothing to press, and nothing left held.
    let_go();
    return;
  }
  const engine::Input& in = scene().service<engine::Input>();
  VirtualStick& stick = *player_input->virtual_stick;
  // A pad's stick steers in any direction; keys (and the d-pad) in eight.
  const engine::Vec2 analog = in.analog_stick();
  const engine::Vec2 dir = analog != engine::Vec2(0, 0) ? analog : key_direction();
  if (dir == engine::Vec2(0, 0)) {
    let_go();
  } else {
    // Held again on a new direction, or when the stick was reset (its character placed again)
    // or a finger took it over and let go meanwhile. A steady hold writes nothing, and a finger
    // on the stick has it to itself.
    if (!stick.is_touched() && (dir != held_ || !stick.is_held() || stick.velocity == 0))
      stick.hold(dir);
    held_ = dir;
  }
  // A jump is a press, as the jump button's own: raised at once, not on the key's release.
  if (in.key_pressed(kJump)) player_input->on_fire_button(true);
}

}  // namespace game
