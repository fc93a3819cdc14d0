#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// One bullet of a gun. On creation it leaves its muzzle (its parent in the scene) and hides;
/// each `fire` starts it from the muzzle's current pose, and it flies straight ahead a fixed
/// distance per physics step until it is 20 units from where it started, then hides again.
class BulletController : public engine::Behaviour {
 public:
  /// Distance from the start at which a flight ends.
  static constexpr float kRange = 20;

  /// Remembers its muzzle, leaves it for the scene root (keeping its world pose) and hides.
  void awake() override;
  /// Moves a flying bullet one step forward; at `kRange` from its start it hides.
  void fixed_update() override;
  /// Starts a flight from the muzzle, `speed` world units per physics step. A bullet in flight
  /// starts over.
  void fire(float speed);

  /// Whether the bullet is flying.
  bool is_fired() const { return fired; }
  /// Distance per physics step of the current flight.
  float get_speed() const { return speed; }
  /// Where the current flight began.
  engine::Vec3 get_starting_position() const { return starting_position; }
  /// The muzzle the bullet was placed under in the scene.
  engine::Transform* get_muzzle() const { return tranform_parent.get(); }

 private:
  /// Ends a flight and hides the bullet.
  void reset_bullet();

  bool fired = false;
  float speed = 10;
  engine::Vec3 starting_position{0};
  engine::Ref<engine::Transform> tranform_parent;
};

}  // namespace game
