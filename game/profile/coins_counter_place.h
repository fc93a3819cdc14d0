#pragma once
// A place of its own for the coin counter on the screens whose top-right corner is taken.

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace game {

/// While its object is active, the coin counter stands at `anchor` + `offset` (see
/// `CoinsController::place_at`); when the object goes inactive the counter goes back home.
class CoinsCounterPlace : public engine::Behaviour {
 public:
  /// The point of the screen the counter is pinned to, also its pivot ((0, 1): the top left).
  engine::Vec2 anchor{0, 1};
  /// The counter's offset from that point, in canvas units.
  engine::Vec2 offset{30, -40};

  /// Moves the counter here.
  void on_enable() override;
  /// Sends the counter home.
  void on_disable() override;
};

}  // namespace game
