#pragma once

#include "engine/physics/box_collider.h"
#include "engine/scene/behaviour.h"

namespace game {

/// A checkpoint: a box volume tagged "CheckPoint_Zone" where a knocked-out character is put back
/// into the race.
class CheckPointZone : public engine::Behaviour {
 public:
  /// Finds the zone's box on its own object.
  void awake() override;
  /// A random point within the world bounds of the zone's box, drawn like a navigation zone's
  /// (its own position if it has no box).
  engine::Vec3 get_pos_in_zone();

 private:
  engine::Ref<engine::BoxCollider> collider;
};

}  // namespace game
