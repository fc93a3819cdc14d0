/*
 * Keeps a body's settings and last set velocities in its own fields and mirrors them into a Bullet
 * body while `entry_` links it to a world. Velocity getters ask Bullet first and fall back to the
 * fields; velocity setters write the field, then the dynamic body if there is one. Forces and
 * torques are only summed in `pending_` until a step takes them. Pose calls go straight to the
 * transform.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// 1 for a free axis, 0 for a frozen one, used as a per-axis multiplier: with only Y frozen the
// factor is (1, 0, 1), so (3, 4, 5) becomes (3, 0, 5).
Vec3 position_factor(RigidbodyConstraints c) {
  return {has_all(c, RigidbodyConstraints::FREEZE_POSITION_X) ? 0.0f : 1.0f,
          has_all(c, RigidbodyConstraints::FREEZE_POSITION_Y) ? 0.0f : 1.0f,
          has_all(c, RigidbodyConstraints::FREEZE_POSITION_Z) ? 0.0f : 1.0f};
}

Vec3 rotation_factor(RigidbodyConstraints c) {
  return {has_all(c, RigidbodyConstraints::FREEZE_ROTATION_X) ? 0.0f : 1.0f,
          has_all(c, RigidbodyConstraints::FREEZE_ROTATION_Y) ? 0.0f : 1.0f,
          has_all(c, RigidbodyConstraints::FREEZE_ROTATION_Z) ? 0.0f : 1.0f};
}

}  // namespace

Vec3 Rigidbody::position() const {
  return transform().position();
}
void Rigidbody::set_position(Vec3 position) {
  transform().set_position(position);
}
Quat Rigidbody::rotation() const {
  return transform().rotation();
}
void Rigidbody::set_rotation(Quat rotation) {
  transform().set_rotation(rotation);
}
Vec3 Rigidbody::forward() const {
  return transform().forward();
}
Vec3 Rigidbody::right() const {
  return transform().right();
}
Vec3 Rigidbody::up() const {
  return transform().up();
}

Vec3 Rigidbody::velocity() const {
  if (entry_)
    if (const btRigidBody* b = entry_->world->any_body(*this))
      return detail::to_vec(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::set_velocity(Vec3 velocity) {
  velocity_ = velocity * position_factor(constraints_);
  if (entry_)
    if (btRigidBody* b = entry_->world->dynamic_body(*this))
      b->setLinearVelocity(detail::to_bt(velocity_));
}

Vec3 Rigidbody::angular_velocity() const {
  if (entry_)
    if (const btRigidBody* b = entry_->world->any_body(*this))
      return detail::to_vec(b->getAngularVelocity());
  return angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 angular_velocity) {
  // Frozen axes are zeroed before the clamp so they don't use up the cap: with Y frozen and a cap
  // of 7, (6, 100, 0) stays at (6, 0, 0).
  angular_velocity_ =
      clamp_length(angular_velocity * rotation_factor(constraints_), max_angular_velocity_);
  if (entry_)
    if (btRigidBody* b = entry_->world->dynamic_body(*this))
      b->setAngularVelocity(detail::to_bt(angular_velocity_));
}

void Rigidbody::set_max_angular_velocity(float max) {
  // The current spin is left as it is; `set_angular_velocity` reads the new cap on its next call.
  max_angular_velocity_ = std::max(max, 0.0f);
}

void Rigidbody::set_mass(float mass) {
  // Bullet treats zero mass as static, so the mass stays positive. Clamping before the comparison
  // lets a repeated 0 return early.
  mass = std::max(mass, 1e-7f);
  if (mass == mass_) return;
  mass_ = mass;
  changed_structure();
}

void Rigidbody::set_drag(float drag) {
  drag_ = std::max(drag, 0.0f);
}
void Rigidbody::set_angular_drag(float drag) {
  angular_drag_ = std::max(drag, 0.0f);
}
void Rigidbody::set_use_gravity(bool use) {
  use_gravity_ = use;
}

void Rigidbody::set_is_kinematic(bool kinematic) {
  if (kinematic == is_kinematic_) return;
  is_kinematic_ = kinematic;
  // Cleared before the world is told, so `body_changed` finds the fields at rest.
  velocity_ = angular_velocity_ = Vec3(0);
  changed_structure();
}

void Rigidbody::set_constraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  velocity_ *= position_factor(constraints);
  angular_velocity_ *= rotation_factor(constraints);
  if (entry_)
    if (btRigidBody* b = entry_->world->dynamic_body(*this)) {
      // Filters the velocity Bullet holds now, since `velocity_` may be older than the simulated
      // motion.
      b->setLinearVelocity(b->getLinearVelocity() * detail::to_bt(position_factor(constraints)));
      b->setAngularVelocity(b->getAngularVelocity() * detail::to_bt(rotation_factor(constraints)));
      // The factors scale later forces and impulses but not existing velocity, so both steps are
      // needed.
      b->setLinearFactor(detail::to_bt(position_factor(constraints)));
      b->setAngularFactor(detail::to_bt(rotation_factor(constraints)));
    }
}

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::FORCE:
      pending_.force += force;
      break;
    case ForceMode::ACCELERATION:
      pending_.acceleration += force;
      break;
    case ForceMode::IMPULSE:
      pending_.impulse += force;
      break;
    case ForceMode::VELOCITY_CHANGE:
      pending_.velocity_change += force;
      break;
  }
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::FORCE:
      pending_.torque += torque;
      break;
    case ForceMode::ACCELERATION:
      pending_.angular_acceleration += torque;
      break;
    case ForceMode::IMPULSE:
      pending_.angular_impulse += torque;
      break;
    case ForceMode::VELOCITY_CHANGE:
      pending_.angular_velocity_change += torque;
      break;
  }
}

void Rigidbody::add_force_at_position(Vec3 force, Vec3 position, ForceMode mode) {
  add_force(force, mode);
  // The arm is measured at the time of the call: (0, 10, 0) applied 2 units along +x from the
  // centre adds a torque of (0, 0, 20).
  add_torque(cross(position - world_center_of_mass(), force), mode);
}

Vec3 Rigidbody::world_center_of_mass() const {
  return detail::BulletWorld::center_of_mass(*this);
}

void Rigidbody::on_enable() {
  scene().service<PhysicsWorld>().backend().add_body(*this);
}

void Rigidbody::on_disable() {
  // Looks the world up without relying on it being there; with none, there is nothing to leave.
  if (auto* world = scene().find_service<PhysicsWorld>()) world->backend().remove_body(*this);
}

void Rigidbody::changed_structure() {
  if (entry_) entry_->world->body_changed(*this);
}

}  // namespace engine
