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

/// The nearest points of two shapes' cores, in world space, and their distance (0 when the cores
/// meet; the points are then one common point).
struct CoreDistance {
  btScalar distance = 0;
  btVector3 on_a{0, 0, 0};
  btVector3 on_b{0, 0, 0};
};

/// The exact distance between the cores of two boxes, spheres or capsules (any pair of them) at
/// their poses, or nothing for another kind of shape. The shapes are Bullet's: a core grown by the
/// margin (a capsule's core is its segment, a sphere's its centre, a box's the box shrunk by its
/// margin), so the surfaces are `distance - margin(a) - margin(b)` apart. Swapping the arguments
/// swaps the points and gives the same distance to the bit.
std::optional<CoreDistance> core_distance(const btConvexShape& a, const btTransform& ta,
                                          const btConvexShape& b, const btTransform& tb);

/// Bounds on the distance `core_distance` gives, at a small part of its cost, for a quick answer
/// where two shapes are clearly apart or clearly overlapping. A point or segment against a box:
/// below, the segment's bounding box in the box's frame; above, its centre. Any other pair:
/// bounding spheres, below only. For cores a few metres across within a few kilometres of the
/// origin neither passes that distance by more than a micrometre of rounding
/// (tests/engine/physics holds them to that over random poses). Other kinds of shape: 0 and none.
struct CoreDistanceBounds {
  static constexpr double kFar = 1e300;
  double lower = 0;
  double upper = kFar;
};
CoreDistanceBounds core_distance_bounds(const btConvexShape& a, const btTransform& ta,
                                        const btConvexShape& b, const btTransform& tb);

/// Whether two convex shapes at their poses overlap: their cores are nearer than the margins'
/// sum (surfaces that only touch do not), so a box's edges are rounded by its margin. Exact for
/// boxes, spheres and capsules; other shapes go to Bullet's GJK and penetration solvers, with the
/// shapes in an order and from a first guess that do not depend on the order of the arguments.
bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb);

}  // namespace engine::detail
