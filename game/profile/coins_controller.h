#pragma once

#include "engine/scene/behaviour.h"

namespace game {

/// The on-screen coin and crown counter; the profile tells it when the counts change.
class CoinsController : public engine::Behaviour {
 public:
  /// The counter of the scene, or null when none has been created.
  static inline engine::Ref<CoinsController> instance;

  /// Publishes this counter as `instance`.
  void awake() override;
  /// The coin count changed: the counter animates towards the new value.
  void update_count();
  /// The crown count changed: the crown label shows the new value.
  void update_crowns();
};

}  // namespace game
