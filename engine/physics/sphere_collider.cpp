/*
 * Works out world-space size from the local radius and the transform's current scale at each call,
 * and announces a radius change through shape_changed only when the value differs.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace engine {

void SphereCollider::set_radius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  shape_changed();
}

float SphereCollider::world_radius() const {
  // Absolute values let a mirrored axis count by its size: scale (-3, 1, 2) with radius 0.5 gives
  // 1.5.
  const Vec3 s = glm::abs(transform().lossy_scale());
  return std::abs(radius_) * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::bounds() const {
  return {world_center(), Vec3(world_radius())};
}

}  // namespace engine
