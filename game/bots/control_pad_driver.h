#pragma once
// Presses the player's on-screen controls the way a thumb does: a finger that lands on the stick
// and drags it towards a direction, and a finger on the jump button. Input scripts and the
// autopilot play through it, so they reach the character by the same road as a player's touches.

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Input;
}

namespace game {

class VirtualStick;

/// Synthetic fingers on the stick and the jump button, queued into the scene's input.
class ControlPadDriver {
 public:
  /// Pointer id of the finger on the stick (clear of the ids real fingers get first).
  static constexpr int kStickPointer = 10;
  /// Pointer id of the finger on the jump button.
  static constexpr int kJumpPointer = 11;
  /// How far past the stick's rim the finger drags, as a share of the rim distance: the stick
  /// is then fully deflected whatever rounding the layout does.
  static constexpr float kReach = 1.5f;
  /// A direction that moves the finger less than this share of its reach (about a degree) is
  /// not worth a drag event.
  static constexpr float kSteadyShare = 0.015f;

  /// A driver with no controls: it presses nothing until one with controls is assigned over it.
  ControlPadDriver() = default;
  /// A driver that queues into `input` and presses `stick` and `jump_button`.
  ControlPadDriver(engine::Input& input, engine::Ref<VirtualStick> stick,
                   engine::Ref<engine::RectTransform> jump_button);

  /// Whether the stick can be pressed (it exists and lies on a canvas).
  bool has_stick() const;
  /// Whether the jump button can be pressed.
  bool has_jump_button() const;

  /// Holds the stick towards `direction` (screen right = +x, up = +y; any length above zero):
  /// the finger lands on the stick if it is not there yet, and drags to the direction when that
  /// differs by more than a degree from where it is, or when the stick was reset meanwhile.
  void hold_stick(engine::Vec2 direction);
  /// Lifts the finger off the stick.
  void release_stick();
  /// Whether a finger is on the stick.
  bool stick_held() const { return stick_held_; }

  /// Puts a finger on the jump button (nothing when one is already there).
  void press_jump();
  /// Lifts the finger off the jump button.
  void release_jump();
  /// Whether a finger is on the jump button.
  bool jump_held() const { return jump_held_; }

  /// Lifts every finger.
  void release_all();

 private:
  /// Where the stick finger lands: the base when it stays put, else the middle of the area.
  engine::Vec2 stick_origin() const;
  /// Screen pixels from the base to the point the finger drags to.
  float stick_reach() const;

  engine::Input* input_ = nullptr;
  engine::Ref<VirtualStick> stick_;
  engine::Ref<engine::RectTransform> jump_button_;
  bool stick_held_ = false;
  bool jump_held_ = false;
  engine::Vec2 stick_origin_{0, 0};
  engine::Vec2 stick_point_{0, 0};
  engine::Vec2 jump_point_{0, 0};
};

}  // namespace game
