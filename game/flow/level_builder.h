#pragma once

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"
#include "game/flow/level_element.h"

namespace game {

/// Lays a course's elements end to end, each at the head point of the one before, and finds its
/// finish point.
class LevelBuilder : public engine::Behaviour {
 public:
  /// The finish point: "Finish_Line/Finish_Point" below the course root (set by `build`).
  engine::Ref<engine::Transform> Finish_Position;
  /// Start positions: 0 for the player's character, 1..N for the bots.
  std::vector<engine::Ref<engine::Transform>> spawn_points;

  /// Places every active element (hierarchy order): the first at the origin with no rotation,
  /// each next one on the previous element's head point. Then finds the finish point.
  void build();

  /// The elements found by the last build, in placement order.
  const std::vector<engine::Ref<LevelElement>>& get_elements() const { return elements; }

 private:
  std::vector<engine::Ref<LevelElement>> elements;
  engine::Ref<LevelElement> last_head_point;
};

}  // namespace game
