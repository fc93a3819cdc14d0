/*
 * Finds its own box once on waking and answers random points inside it, using the navigation
 * zones' random_point_in.
 */
#include "game/bots/check_point_zone.h"

#include "engine/scene/game_object.h"
#include "game/bots/bot_zone.h"

namespace game {

void CheckPointZone::awake() {
  collider = game_object().get_component<engine::BoxCollider>();
}

engine::Vec3 CheckPointZone::get_pos_in_zone() {
  if (!collider) return transform().position();
  return random_point_in(collider->bounds());
}

}  // namespace game
