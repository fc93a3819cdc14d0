#pragma once

#include "engine/scene/behaviour.h"

namespace game {

/// The matchmaking screen, shown while the round's opponents "join"; showing it creates the
/// round's bots.
class MatchmakingController : public engine::Behaviour {
 public:
  /// Opens the screen and spawns the round's bots.
  void show();
  /// Closes the screen (nothing when it is already closed).
  void hide();
  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;

 private:
  void start_matchmaking();
};

}  // namespace game
