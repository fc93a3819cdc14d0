#pragma once
// An axis-aligned box in world space: what colliders report as their bounds and what the game's
// zones draw random points in.

#include "engine/core/math.h"

namespace engine {

/// An axis-aligned box given by its centre and half-size.
struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};

  /// The corner with the smallest coordinates.
  Vec3 min() const { return center - extents; }
  /// The corner with the largest coordinates.
  Vec3 max() const { return center + extents; }
  /// The full size along each axis.
  Vec3 size() const { return extents * 2.0f; }
  /// Whether `p` lies inside or on a face.
  bool contains(Vec3 p) const {
    const Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  /// The box spanning two corners.
  static Bounds from_min_max(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  /// Grows the box so that it contains `p`.
  void encapsulate(Vec3 p) { *this = from_min_max(glm::min(min(), p), glm::max(max(), p)); }
};

}  // namespace engine
