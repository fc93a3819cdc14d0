#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// One piece of track. Its "Head_Point" child marks where the next piece begins and how it turns.
class LevelElement : public engine::Behaviour {
 public:
  /// Where the next element attaches (the direct child "Head_Point").
  engine::Ref<engine::Transform> Head_Point;
  /// The direct child "Mid_Point", when present.
  engine::Ref<engine::Transform> Mid_Point;

  /// Looks up the marker children again.
  void prepare();
};

}  // namespace game
