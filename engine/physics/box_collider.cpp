#include "engine/physics/box_collider.h"

#include "engine/scene/transform.h"

namespace engine {

void BoxCollider::set_size(Vec3 size) {
  if (size == size_) return;
  size_ = size;
  shape_changed();
}

Bounds BoxCollider::bounds() const {
  // Each world axis gets the box's half-sizes projected onto it through the scaled, rotated axes.
  const Mat4& m = transform().local_to_world();
  const Vec3 half = glm::abs(size_) * 0.5f;
  const Vec3 extents =
      glm::abs(Vec3(m[0])) * half.x + glm::abs(Vec3(m[1])) * half.y + glm::abs(Vec3(m[2])) * half.z;
  return {world_center(), extents};
}

}  // namespace engine
