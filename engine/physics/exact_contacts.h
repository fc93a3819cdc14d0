#pragma once
// Private to engine/physics: contact points of capsules, spheres and boxes worked out from their
// exact core distance (shape_queries.h) instead of Bullet's GJK, registered with the dispatcher
// for capsule–box, capsule–capsule and sphere–box pairs.

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace engine::detail {

/// One contact of two convex shapes in Bullet's terms: the normal on B (pointing towards A), the
/// point on B's surface, and the signed distance of the surfaces (negative: they overlap).
struct ExactContact {
  btVector3 normal_on_b{0, 1, 0};
  btVector3 point_on_b{0, 0, 0};
  btScalar distance = 0;
};

/// The contact of two boxes, spheres or capsules whose cores are apart (the usual case: a
/// racer on a floor or against a wall). False when the cores meet or a shape is of another kind:
/// then only a penetration solver knows the way out.
bool exact_contact(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb, ExactContact& out);

/// Registers the exact contacts with `dispatcher` for capsule–box, capsule–capsule and
/// sphere–box pairs (both ways round); pairs whose cores meet go on to the algorithm `config`
/// had for them. The caller keeps the create functions for as long as the dispatcher lives.
std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> register_exact_contacts(
    btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);

}  // namespace engine::detail
