/*
 * Scales the turn by frame time, keeping the spin independent of frame rate.
 */
#include "game/course/rotate_obstacle.h"

#include "engine/scene/transform.h"

namespace game {

void RotateObstacle::update() {
  transform().rotate(engine::Vec3{0, time().delta_time() * torque.y, 0}, engine::Space::SELF);
}

}  // namespace game
