/*
 * Forwards the scene's physics calls to the Bullet backend, which this object owns and which holds
 * the state. Little is decided here: the layer calls turn "ignore" into "collide" and back, and
 * the query overloads choose whether a hint goes along and whether pending changes are taken in
 * first.
 */
#include "engine/physics/physics_world.h"

#include "engine/physics/bullet_world.h"
#include "engine/scene/layers.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene& scene)
    : SceneService(scene), impl_(std::make_unique<detail::BulletWorld>()) {}

// Defaulted here because destroying the backend needs its full type, which the header only
// declares.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
  return impl_->gravity();
}

void PhysicsWorld::set_gravity(Vec3 gravity) {
  impl_->set_gravity(gravity);
}

void PhysicsWorld::ignore_layer_collision(int a, int b, bool ignore) {
  // The backend stores whether layers collide, the opposite of the flag taken here.
  impl_->set_layers_collide(a, b, !ignore);
}

bool PhysicsWorld::get_ignore_layer_collision(int a, int b) const {
  // A layer below 0 or from kCount up counts as not ignored, and the backend is not asked.
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return false;
  return !impl_->layers_collide(a, b);
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                int layer_mask) {
  return impl_->raycast(origin, direction, max_distance, layer_mask);
}

bool PhysicsWorld::ray_hits(Vec3 origin, Vec3 direction, float max_distance, int layer_mask) {
  return impl_->ray_hits(origin, direction, max_distance, layer_mask);
}

bool PhysicsWorld::ray_hits(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                            RayHint& hint) {
  // Passed by address so that the backend can update the caller's hint.
  return impl_->ray_hits(origin, direction, max_distance, layer_mask, &hint);
}

bool PhysicsWorld::rays_hit(std::span<const Vec3> origins, Vec3 direction, float max_distance,
                            int layer_mask, RayHint& hint) {
  return impl_->rays_hit(origins, direction, max_distance, layer_mask, &hint);
}

std::optional<RaycastHit> PhysicsWorld::raycast_no_sync(Vec3 origin, Vec3 direction,
                                                        float max_distance, int layer_mask) {
  // The trailing false is the only difference from `raycast`, which leaves that argument at the
  // backend's default.
  return impl_->raycast(origin, direction, max_distance, layer_mask, false);
}

void PhysicsWorld::fixed_step(float dt) {
  impl_->step(dt);
}

long PhysicsWorld::step_count() const {
  return impl_->step_count();
}

std::size_t PhysicsWorld::collider_count() const {
  return impl_->collider_count();
}

std::size_t PhysicsWorld::body_count() const {
  return impl_->body_count();
}

int PhysicsWorld::pair_count() const {
  return impl_->broadphase_pair_count();
}

}  // namespace engine
