#pragma once
// What a behaviour is told when two solid colliders start or stop touching.

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

/// A contact between two solid colliders, as seen from one of the two sides.
struct Collision {
  /// The other side's collider.
  Collider* collider = nullptr;
  /// The scene object that collider is on (its tag, name and layer are what handlers test).
  GameObject* game_object = nullptr;
  /// The other side's rigid body, or null when it is a static collider.
  Rigidbody* rigidbody = nullptr;
  /// This side's collider that was touched.
  Collider* this_collider = nullptr;
  /// The deepest contact point, in world space (the last one known when the contact ends).
  Vec3 point{0};
  /// Unit normal at that point, pointing from the other collider towards this side.
  Vec3 normal{0};
  /// Distance between the surfaces at that point; negative while they interpenetrate.
  float separation = 0;
  /// This side's velocity minus the other side's, both taken before the step that reported it.
  Vec3 relative_velocity{0};
};

}  // namespace engine
