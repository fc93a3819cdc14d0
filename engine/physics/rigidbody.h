#pragma once
// A rigid body: makes its scene object (and the colliders on it and below it) move under the
// physics world's gravity, forces and contacts.

#include <cstdint>
#include <utility>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

namespace detail {
class BulletWorld;
struct BodyEntry;
}  // namespace detail

/// How `Rigidbody::add_force` and `add_torque` read their argument.
enum class ForceMode {
  FORCE,            ///< a force (N) or torque (N·m) over the next step: mass and inertia count
  ACCELERATION,     ///< an acceleration over the next step: mass and inertia are ignored
  IMPULSE,          ///< an instant change of momentum: mass and inertia count
  VELOCITY_CHANGE,  ///< an instant change of velocity: mass and inertia are ignored
};

/// Degrees of freedom a rigid body may not use, per world axis. Combine with `|`.
enum class RigidbodyConstraints : std::uint32_t {
  NONE = 0,
  FREEZE_POSITION_X = 1u << 1,
  FREEZE_POSITION_Y = 1u << 2,
  FREEZE_POSITION_Z = 1u << 3,
  FREEZE_ROTATION_X = 1u << 4,
  FREEZE_ROTATION_Y = 1u << 5,
  FREEZE_ROTATION_Z = 1u << 6,
  FREEZE_POSITION = (1u << 1) | (1u << 2) | (1u << 3),
  FREEZE_ROTATION = (1u << 4) | (1u << 5) | (1u << 6),
  FREEZE_ALL = FREEZE_POSITION | FREEZE_ROTATION,
};

/// Union of two constraint sets.
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                           static_cast<std::uint32_t>(b));
}
/// Intersection of two constraint sets.
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(b));
}
/// Every constraint not in `a`.
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(
      ~static_cast<std::uint32_t>(a) &
      static_cast<std::uint32_t>(RigidbodyConstraints::FREEZE_ALL));
}
/// Whether `set` contains every constraint of `flags`.
constexpr bool has_all(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (set & flags) == flags;
}

/// What `add_force` and `add_torque` gathered since the last step, one sum per mode. The physics
/// world takes it at the next step (`Rigidbody::take_pending_forces`).
struct PendingForces {
  Vec3 force{0}, acceleration{0}, impulse{0}, velocity_change{0};
  Vec3 torque{0}, angular_acceleration{0}, angular_impulse{0}, angular_velocity_change{0};
};

/// A simulated body. Dynamic bodies write their pose back to the transform after every physics
/// step; moving the transform (or setting `position`/`rotation`) teleports the body before the
/// next step. Kinematic bodies follow their transform and push dynamic bodies out of the way.
/// Forces are gathered and applied in the next step; velocities set directly take effect at once.
class Rigidbody : public Behaviour {
 public:
  /// World position of the body's object.
  Vec3 position() const;
  /// Teleports the body (through its transform).
  void set_position(Vec3 position);
  /// World rotation of the body's object.
  Quat rotation() const;
  /// Turns the body (through its transform).
  void set_rotation(Quat rotation);
  /// Forward (+z) of the body's transform.
  Vec3 forward() const;
  /// Right (+x) of the body's transform.
  Vec3 right() const;
  /// Up (+y) of the body's transform.
  Vec3 up() const;

  /// Linear velocity of the centre of mass, in world units per second.
  Vec3 velocity() const;
  /// Sets the linear velocity (ignored while kinematic).
  void set_velocity(Vec3 velocity);
  /// Angular velocity in radians per second about the world axes.
  Vec3 angular_velocity() const;
  /// Sets the angular velocity (capped by `max_angular_velocity`; ignored while kinematic).
  void set_angular_velocity(Vec3 angular_velocity);
  /// Cap on the angular speed in radians per second (7 unless set).
  float max_angular_velocity() const { return max_angular_velocity_; }
  /// Changes the angular speed cap (negative values count as 0).
  void set_max_angular_velocity(float max);

  /// Mass (1 unless set).
  float mass() const { return mass_; }
  /// Changes the mass (kept above a tiny minimum).
  void set_mass(float mass);
  /// Linear drag: each step the velocity is divided by (1 + drag × step).
  float drag() const { return drag_; }
  /// Changes the linear drag (negative values count as 0).
  void set_drag(float drag);
  /// Angular drag, applied like `drag` to the angular velocity (0.05 unless set).
  float angular_drag() const { return angular_drag_; }
  /// Changes the angular drag (negative values count as 0).
  void set_angular_drag(float drag);
  /// Whether the world's gravity pulls the body.
  bool use_gravity() const { return use_gravity_; }
  /// Turns gravity on or off for this body.
  void set_use_gravity(bool use);
  /// Whether the body follows its transform instead of being simulated.
  bool is_kinematic() const { return is_kinematic_; }
  /// Makes the body kinematic or dynamic. Becoming dynamic starts from rest.
  void set_is_kinematic(bool kinematic);
  /// The frozen degrees of freedom.
  RigidbodyConstraints constraints() const { return constraints_; }
  /// Freezes degrees of freedom; the velocity along frozen axes is dropped at once.
  void set_constraints(RigidbodyConstraints constraints);

  /// Adds a force at the centre of mass, applied in the next step.
  void add_force(Vec3 force, ForceMode mode = ForceMode::FORCE);
  /// Adds a torque about the world axes, applied in the next step.
  void add_torque(Vec3 torque, ForceMode mode = ForceMode::FORCE);
  /// Adds a force at a world point: the force at the centre of mass plus the torque it makes.
  void add_force_at_position(Vec3 force, Vec3 position, ForceMode mode = ForceMode::FORCE);
  /// The centre of mass in world space (the body's position until its colliders are known).
  Vec3 world_center_of_mass() const;
  /// What was gathered for the next step.
  const PendingForces& pending_forces() const { return pending_; }
  /// Hands what was gathered to the step that applies it and starts gathering afresh.
  PendingForces take_pending_forces() { return std::exchange(pending_, PendingForces{}); }

  void on_enable() override;
  void on_disable() override;

 private:
  // The world keeps the body's record and, while the body is out of it, its velocities.
  friend class detail::BulletWorld;
  void changed_structure();

  float mass_ = 1;
  float drag_ = 0;
  float angular_drag_ = 0.05f;
  float max_angular_velocity_ = 7;
  bool use_gravity_ = true;
  bool is_kinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::NONE;
  // Velocities while the body is not in the world (kept across a deactivation).
  Vec3 velocity_{0};
  Vec3 angular_velocity_{0};
  PendingForces pending_;  // gathered until the next step
  detail::BodyEntry* entry_ = nullptr;
};

}  // namespace engine
