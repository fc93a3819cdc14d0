/*
 * Picks at random where a bot goes next: first a successor zone, then a point in that zone's world
 * box.
 */
#include "game/bots/bot_zone.h"

#include "engine/core/random.h"
#include "engine/scene/game_object.h"

namespace game {

engine::Vec3 random_point_in(const engine::Bounds& bounds) {
  const engine::Vec3 lo = bounds.min(), hi = bounds.max();
  // Separate statements fix the draw order, which keeps a seeded sequence repeatable.
  const float x = engine::random().range(lo.x, hi.x);
  const float y = engine::random().range(lo.y, hi.y);
  const float z = engine::random().range(lo.z, hi.z);
  return {x, y, z};
}

void BotZone::awake() {
  collider = game_object().get_component<engine::BoxCollider>();
}

BotZone* BotZone::get_zone() {
  if (next_zone.empty()) return this;
  // The upper bound is excluded: three successors give index 0, 1 or 2.
  return next_zone[static_cast<std::size_t>(random().range(0, static_cast<int>(next_zone.size())))]
      .get();
}

engine::Vec3 BotZone::get_pos_in_zone() {
  if (!collider) return transform().position();
  return random_point_in(collider->bounds());
}

}  // namespace game
