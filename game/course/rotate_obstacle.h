#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Spins its object about its own vertical axis.
class RotateObstacle : public engine::Behaviour {
 public:
  /// Only y is used: degrees per second about the local y axis (negative turns the other way).
  engine::Vec3 torque{0, 0, 0};

  /// Turns the object by this frame's share of `torque.y`.
  void update() override;
};

}  // namespace game
