#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

/// One coin sprite of the counter's burst: launched from a random point around the burst centre,
/// it flies to its parent's origin (the counter), curving sideways, then hides itself.
class CoinAnimation : public engine::Behaviour {
 public:
  /// Launches this sprite from a random point up to 200 units from the world position `pos`,
  /// relaunching it if it is still flying.
  void start_anim(engine::Vec3 pos);

  /// Moves the sprite one step along its flight while it flies.
  void update() override;

 private:
  // The local start point of the flight; its x drifts by `x_offset` every frame tick, which is
  // what bends the path sideways.
  engine::Vec3 start_pos{0};
  // Flight progress from 0 to 1; anything at or past 1 is an idle sprite.
  float timer = 2;
  float speed = 1;
  float x_offset = 0;
};

}  // namespace game
