#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// Shuttles between two end points, one leg every 1 / `speed` seconds, resting `wait_time` at each.
class TranslateObstacle : public engine::Behaviour {
 public:
  /// The end the obstacle starts from (read every tick, so the end points may move themselves).
  engine::Ref<engine::Transform> tr_from;
  /// The other end.
  engine::Ref<engine::Transform> tr_to;
  /// Legs per second, whatever the leg's length.
  float speed = 1;
  /// Rest at each end, in seconds.
  float wait_time = 0;

  /// Starts the first leg, from `tr_from`.
  void start() override;
  /// Moves the obstacle along the current leg; at its end, rests `wait_time` before the next.
  void update() override;
  /// Starts the next leg (the target of the delayed call "set_counter").
  void set_counter();
  /// Names callable by delayed calls ("set_counter").
  const engine::MethodTable& methods() const override;

  /// Progress along the path: 0 at `tr_from`, 1 at `tr_to` (a leg ends once it passes either).
  float get_counter() const { return counter; }
  /// Whether a leg is under way (false while resting at an end).
  bool is_working() const { return working; }
  /// Direction of the current or next leg: 1 towards `tr_to`, -1 back towards `tr_from`.
  float get_way() const { return way; }

 private:
  float way = 1;
  bool working = false;
  float counter = 0;
};

}  // namespace game
