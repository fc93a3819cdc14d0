#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// Keeps its object on another object's world position and rotation, every frame tick.
class CopyPosRot : public engine::Behaviour {
 public:
  /// The transform copied.
  engine::Ref<engine::Transform> target;
  /// Whether the world position is copied.
  bool copy_position = true;
  /// Whether the world rotation is copied.
  bool copy_rotation = true;

  /// Copies the chosen parts of the target's world pose.
  void update() override;
};

}  // namespace game
