#pragma once

#include <vector>

#include "engine/physics/bounds.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/behaviour.h"

namespace game {

/// A random point in `bounds`: x, then y, then z, each a float draw that can hit both ends.
engine::Vec3 random_point_in(const engine::Bounds& bounds);

/// A navigation zone: a box trigger tagged "Bot_Zone" that names the zones a bot may head for
/// next.
class BotZone : public engine::Behaviour {
 public:
  /// The zones that may follow this one.
  std::vector<engine::Ref<BotZone>> next_zone;

  /// Finds the zone's box on its own object.
  void awake() override;
  /// A successor drawn uniformly from `next_zone`; a zone without successors answers itself, so
  /// a bot keeps heading into it.
  BotZone* get_zone();
  /// A random point within the world bounds of the zone's box (its own position if it has none).
  engine::Vec3 get_pos_in_zone();

 private:
  engine::Ref<engine::BoxCollider> collider;
};

}  // namespace game
