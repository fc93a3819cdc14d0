#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Keeps a menu camera at a height set by the screen's aspect ratio (height over width, clamped to
/// [1.45, 3]) plus an offset chosen by the screen that uses it.
class CameraUI3D : public engine::Behaviour {
 public:
  /// Lowest ratio used: squarer screens count as 1.45.
  static constexpr float kMinRatio = 1.45f;
  /// Highest ratio used: taller screens count as 3.
  static constexpr float kMaxRatio = 3;

  /// Extra height; the 3D preview panel sets 0, 2 or 3.
  float camera_offset = 0;

  /// Follows the screen's current ratio and the offset, every frame tick.
  void update() override;

 private:
  /// Moves the camera to the base position raised to the clamped ratio plus the offset.
  void adjust_to_screen_ratio();

  engine::Vec3 original_position{0, 0, 18};
  engine::Vec3 adjusted_position{0, 0, 18};
};

}  // namespace game
