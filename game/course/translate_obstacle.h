#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// Shuttles between two end points, one leg every 1 / `speed` seconds, resting `wait_time` at each.
class TranslateObstacle : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> tr_from;
  engine::Ref<engine::Transform> tr_to;
  /// Legs per second, whatever the leg's length.
  float speed = 1;
  /// Rest at each end, in seconds.
  float wait_time = 0;

  void start() override;
  void update() override;
  /// Starts the next leg (the target of the delayed call "set_counter").
  void set_counter();
  const engine::MethodTable& methods() const override;

  float get_counter() const { return counter; }
  bool is_working() const { return working; }
  float get_way() const { return way; }

 private:
  float way = 1;
  bool working = false;
  float counter = 0;
};

}  // namespace game
