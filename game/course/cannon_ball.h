#pragma once

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace game {

/// A cannon's ball: shows one of its looks, chosen at random, and removes itself 5 seconds after
/// its first frame, whatever it hits.
class CannonBall : public engine::Behaviour {
 public:
  /// Alternative looks (inactive in the template); one is activated, none is ever deactivated.
  std::vector<engine::Ref<engine::GameObject>> balls;

  /// Shows one look at random and asks for "kill" 5 seconds later.
  void start() override;
  /// Names callable by delayed calls ("kill").
  const engine::MethodTable& methods() const override;

 private:
  /// Destroys the ball (the target of the delayed call "kill").
  void kill();
};

}  // namespace game
