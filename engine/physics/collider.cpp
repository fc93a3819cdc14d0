/*
 * Ties a collider to the physics world: enabling registers it with the backend, disabling removes
 * it, and the setters in between notify the world through entry_. While entry_ is null, a change
 * is only stored.
 */
#include "engine/physics/collider.h"

#include "engine/physics/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"

namespace engine {

void Collider::set_is_trigger(bool trigger) {
  if (trigger == is_trigger_) return;
  is_trigger_ = trigger;
  shape_changed();
}

void Collider::set_center(Vec3 center) {
  if (center == center_) return;
  center_ = center;
  shape_changed();
}

void Collider::set_material(const PhysicMaterial& material) {
  material_ = material;
  if (entry_) entry_->world->material_changed(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
  return detail::BulletWorld::owner_of(*this);
}

void Collider::on_enable() {
  scene().service<PhysicsWorld>().backend().add_collider(*this);
}

void Collider::on_disable() {
  // The lookup may give null, so disabling does not depend on the scene having a physics world.
  if (auto* world = scene().find_service<PhysicsWorld>()) world->backend().remove_collider(*this);
}

void Collider::shape_changed() {
  if (entry_) entry_->world->collider_changed(*this);
}

Vec3 Collider::world_center() const {
  return transform().transform_point(center_);
}

}  // namespace engine
