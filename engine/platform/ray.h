#pragma once
// A half-line in world space, as a camera casts it through a screen point.

#include "engine/core/math.h"

namespace engine {

/// A ray: an origin and a unit direction.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  /// The point `distance` along the ray.
  Vec3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
