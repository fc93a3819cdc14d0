#pragma once
// The answer of a raycast.

#include "engine/core/math.h"

namespace engine {

class Collider;

/// Where a ray first met a solid collider.
struct RaycastHit {
  /// The hit point in world space.
  Vec3 point{0};
  /// The surface normal at that point.
  Vec3 normal{0};
  /// Distance from the ray's origin to the point.
  float distance = 0;
  /// The collider that was hit.
  Collider* collider = nullptr;
};

}  // namespace engine
