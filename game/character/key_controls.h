#pragma once
// Keys and gamepad on the gameplay controls: arrows or WASD steer through the on-screen stick, as a
// synthetic finger on it, so a keyboard player reaches the character by the same road as a thumb
// (and sees the stick move); space raises the jump button's flag, as a press of it does.

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "game/bots/control_pad_driver.h"
#include "game/character/player_input.h"

namespace game {

/// Turns held keys into presses on the stick and jumps while the controls are shown.
/// The window backend maps a gamepad's left stick and d-pad onto the arrows and its A button onto
/// space, so a pad plays through here as well.
class KeyControls : public engine::Behaviour {
 public:
  /// The gameplay controls (their object is shown only while a race is on).
  engine::Ref<PlayerInput> player_input;
  /// The direction the held keys point to (screen right = +x, up = +y), zero when none or when
  /// they cancel out.
  engine::Vec2 key_direction() const;

  /// Holds the stick towards the pad's analog stick or the held keys and raises the jump flag on
  /// space; while the controls are hidden it lets everything go.
  void update() override;
  /// Lifts the synthetic finger so nothing stays pressed.
  void on_disable() override;

 private:
  ControlPadDriver driver_;
  bool made_ = false;
  engine::Vec2 held_{0, 0};
};

}  // namespace game
