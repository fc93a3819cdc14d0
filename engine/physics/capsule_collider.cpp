/*
 * Keeps a capsule's local dimensions and derives its world-space size from the transform on every
 * call. A setter given a new value calls shape_changed() so the world can rebuild; bounds() builds
 * on world_height(), which in turn builds on world_radius().
 */
#include "engine/physics/capsule_collider.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace engine {

namespace {
int index_of(CapsuleCollider::Axis axis) {
  return static_cast<int>(axis);
}
}  // namespace

void CapsuleCollider::set_radius(float radius) {
  if (radius == radius_) return;
  radius_ = radius;
  shape_changed();
}

void CapsuleCollider::set_height(float height) {
  if (height == height_) return;
  height_ = height;
  shape_changed();
}

void CapsuleCollider::set_axis(Axis axis) {
  if (axis == axis_) return;
  axis_ = axis;
  shape_changed();
}

float CapsuleCollider::world_radius() const {
  const Vec3 s = glm::abs(transform().lossy_scale());
  const int a = index_of(axis_);
  // For Y (index 1) these are indices 2 and 0, the two axes across the capsule.
  return std::abs(radius_) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
}

float CapsuleCollider::world_height() const {
  const Vec3 s = glm::abs(transform().lossy_scale());
  return std::max(std::abs(height_) * s[index_of(axis_)], 2 * world_radius());
}

Bounds CapsuleCollider::bounds() const {
  Vec3 local_axis(0);
  local_axis[index_of(axis_)] = 1;
  const Vec3 axis = transform().rotation() * local_axis;
  const float r = world_radius();
  // Not negative, because world_height() is at least twice the radius. Height 2, radius 0.5 and
  // unit scale give 0.5, so the box reaches 1 along the axis.
  const float half_segment = world_height() * 0.5f - r;
  return {world_center(), glm::abs(axis) * half_segment + Vec3(r)};
}

}  // namespace engine
