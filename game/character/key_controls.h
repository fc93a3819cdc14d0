#pragma once
// Keys and gamepad on the gameplay controls: arrows or WASD hold the on-screen stick towards the
// direction held (the knob shows it), and space raises the jump button's flag, as a press of it
// does. Both are written in the frame's event step, as a finger's touches are, so the character
// reads them in the same frame's update and moves in the next physics step.

#include "engine/platform/input_event.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/character/player_input.h"

namespace game {

/// Turns held keys into a held stick and jumps while the controls are shown.
/// The window backend maps a gamepad's left stick and d-pad onto the arrows and its A button onto
/// space (and keeps the pad's stick in `Input::analog_stick`), so a pad plays through here as well.
class KeyControls : public engine::Behaviour {
 public:
  /// The two keys that hold the stick one way: an arrow and a letter.
  struct DirectionKeys {
    engine::Key arrow;   ///< The arrow key (a pad's d-pad and stick arrive as these).
    engine::Key letter;  ///< The letter key beside it.
  };
  /// The keys of each direction (screen up is the course ahead).
  static constexpr DirectionKeys kUp{engine::Key::UP, engine::Key::W};
  static constexpr DirectionKeys kLeft{engine::Key::LEFT, engine::Key::A};
  static constexpr DirectionKeys kDown{engine::Key::DOWN, engine::Key::S};
  static constexpr DirectionKeys kRight{engine::Key::RIGHT, engine::Key::D};
  /// The jump key (a pad's A arrives as it).
  static constexpr engine::Key kJump = engine::Key::SPACE;

  /// The gameplay controls (their object is shown only while a race is on).
  engine::Ref<PlayerInput> player_input;
  /// The direction the held keys point to (screen right = +x, up = +y), zero when none or when
  /// they cancel out.
  engine::Vec2 key_direction() const;

  /// Starts reading the keys in every event step.
  void on_enable() override;
  /// Stops reading them and lets go of the stick, so nothing stays held.
  void on_disable() override;

 private:
  /// The event step's work: holds the stick towards the pad's stick or the held keys and raises
  /// the jump flag on space; while the controls are hidden it lets everything go, and while the
  /// scene is paused it does nothing (those keys are the menus').
  void read_keys();
  /// Lets go of a stick the keys hold.
  void let_go();

  int listener_ = 0;
  engine::Vec2 held_{0, 0};
};

}  // namespace game
