#pragma once
// Private to engine/physics: turning our colliders into Bullet shapes and poses, shared by the
// structure sync (which builds shapes) and the pose sync (which moves them).

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "engine/core/math.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace engine::detail {

struct ColliderEntry;

/// The absolute world scale of a transform: what a collider's shape is built for.
Vec3 abs_scale(const Transform& t);
/// A Bullet shape for the collider at its transform's world scale; `volume` gets its volume.
std::unique_ptr<btCollisionShape> make_shape(const Collider& c, float& volume);
/// The collider's world pose (its centre and its transform's rotation).
btTransform collider_pose(const ColliderEntry& e);

}  // namespace engine::detail
