#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace game {

/// On a trigger volume: shows `ui_object` while the player's character is inside. Every entry and
/// exit is written to the debug log.
class ActiveNearPlayer : public engine::Behaviour {
 public:
  /// The object shown while the player is inside the volume.
  engine::Ref<engine::GameObject> ui_object;

  /// Hides `ui_object` before the first frame.
  void start() override;
  /// Logs "trigger_enter"; for a "Player" also "trigger_enter_2", and shows `ui_object`.
  void on_trigger_enter(engine::Collider& other) override;
  /// Logs "trigger_exit"; for a "Player" also "trigger_exit_2", and hides `ui_object`.
  void on_trigger_exit(engine::Collider& other) override;
};

}  // namespace game
