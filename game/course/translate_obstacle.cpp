/*
 * Shuttles an object between two end points: update() runs one leg and stops itself, then a
 * delayed set_counter() starts the leg back.
 */
#include "game/course/translate_obstacle.h"

namespace game {

void TranslateObstacle::start() {
  set_counter();
}

void TranslateObstacle::set_counter() {
  // update() flips way before this runs again, so the leg back (-1) counts down from 1.
  counter = way == 1 ? 0.0f : 1.0f;
  working = true;
}

void TranslateObstacle::update() {
  if (!working) return;
  counter += time().delta_time() * speed * way;
  // The end points are read every tick, so an obstacle follows end points that move.
  transform().set_position(
      engine::lerp(tr_from->position(), tr_to->position(), engine::clamp01(counter)));
  // Strict, so a counter of exactly 1 does not end the leg yet.
  if (counter > 1) {
    working = false;
    way = -1;
    invoke("set_counter", wait_time);
  } else if (counter < 0) {
    working = false;
    way = 1;
    invoke("set_counter", wait_time);
  }
}

const engine::MethodTable& TranslateObstacle::methods() const {
  static const auto table = engine::MethodTable::of<TranslateObstacle>(
      Behaviour::methods(), {{"set_counter", &TranslateObstacle::set_counter}});
  return table;
}

}  // namespace game
