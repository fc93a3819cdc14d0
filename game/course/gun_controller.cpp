/*
 * Cycles through a list of bullets, launching one per call; three bullets go 0, 1, 2, 0.
 */
#include "game/course/gun_controller.h"

namespace game {

void GunController::fire() {
  const int count = static_cast<int>(bullets.size());
  if (count == 0) return;
  if (bullet_chamber_index >= count) bullet_chamber_index = 0;  // the list was shortened
  BulletController* bullet = bullets[static_cast<std::size_t>(bullet_chamber_index)].get();
  // Advanced before the null check, so an empty slot costs one silent shot instead of blocking the
  // gun.
  ++bullet_chamber_index;
  if (bullet) bullet->fire(kBulletSpeed);
  if (bullet_chamber_index >= count) bullet_chamber_index = 0;
}

const engine::MethodTable& GunController::methods() const {
  static const auto table = engine::MethodTable::of<GunController>(
      Behaviour::methods(), {{"fire", &GunController::fire}});
  return table;
}

}  // namespace game
