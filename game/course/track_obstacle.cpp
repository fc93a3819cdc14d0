#include "game/course/track_obstacle.h"

#include <cmath>
#include <limits>

namespace game {

void TrackObstacle::start() {
  current_index = starting_index;
  transform().set_position(tr_points[static_cast<std::size_t>(current_index)]->position());
  update_from_to();
}

void TrackObstacle::update_from_to() {
  from_pos = tr_points[static_cast<std::size_t>(current_index)]->position();
  current_index += 1;
  if (current_index >= static_cast<int>(tr_points.size())) current_index = 0;
  to_pos = tr_points[static_cast<std::size_t>(current_index)]->position();
  lerp_factor = 0;
  // Two points at the same place make a segment of no length: an infinite step finishes it on
  // its first moving tick, so the obstacle goes on to the next segment instead of stalling.
  const float len = engine::distance(from_pos, to_pos);
  step = len > 0 ? 1 / len : std::numeric_limits<float>::infinity();
}

void TrackObstacle::update() {
  if (lerp_factor > 1 || std::isnan(lerp_factor)) {
    update_from_to();
    return;
  }
  transform().set_position(engine::lerp(from_pos, to_pos, engine::clamp01(lerp_factor)));
  lerp_factor += time().delta_time() * step * speed;
}

}  // namespace game
