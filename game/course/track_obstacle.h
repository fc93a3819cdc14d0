#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// Travels along a closed track of points at a constant speed.
class TrackObstacle : public engine::Behaviour {
 public:
  /// The track, visited in order and closed from the last point back to the first.
  std::vector<engine::Ref<engine::Transform>> tr_points;
  /// The point where the obstacle starts.
  int starting_index = 0;
  /// World units per second.
  float speed = 1;

  /// Puts the obstacle on `starting_index` and heads for the point after it.
  void start() override;
  /// Moves along the current segment; the tick after a segment's end starts the next one.
  void update() override;

  /// Index of the point the obstacle is heading for.
  int get_current_index() const { return current_index; }
  /// Progress along the current segment: 0 at its start, above 1 once it has been run.
  float get_lerp_factor() const { return lerp_factor; }

 private:
  void update_from_to();

  float lerp_factor = 0;
  engine::Vec3 from_pos{0};
  engine::Vec3 to_pos{0};
  float step = 0;
  int current_index = 0;
};

/// Marks a point of a track; it has no behaviour of its own.
class TrackPointObstacle : public engine::Behaviour {};

}  // namespace game
