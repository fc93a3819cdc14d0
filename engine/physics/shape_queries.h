#pragma once
// Private to engine/physics: exact queries on the three convex shapes our colliders make (box,
// sphere, capsule) that Bullet answers by general iterative methods — a ray against one shape,
// and whether two shapes overlap. Bullet's own methods remain the fallback for anything else.

#include <btBulletDynamicsCommon.h>

#include <optional>

namespace engine::detail {

/// Where a ray first enters a shape.
struct ShapeRayHit {
  /// Along the ray, 0 at its start and 1 at its end.
  float fraction = 0;
  /// The surface normal at the hit, in world space, unit length.
  btVector3 normal{0, 0, 0};
};

/// Whether `ray_hit` can answer for this shape (a box, sphere or capsule).
bool has_exact_ray_test(const btCollisionShape& shape);

/// The first point on the segment `from`–`to` where it enters `shape` at `pose`, if any. A ray
/// that starts inside the shape does not hit it (as Bullet's ray test does not). The shape must
/// pass `has_exact_ray_test`.
std::optional<ShapeRayHit> ray_hit(const btCollisionShape& shape, const btTransform& pose,
                                   const btVector3& from, const btVector3& to);

/// Whether two convex shapes at their poses overlap; surfaces that only touch do not. The shapes
/// are Bullet's: a core grown by the margin (a capsule's core is its segment, a sphere's its
/// centre, a box's the box shrunk by its margin), so a box's edges are rounded by its margin.
bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb);

}  // namespace engine::detail
