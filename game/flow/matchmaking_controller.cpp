/*
 * Opens and closes the matchmaking screen by switching its game object on and off; opening it also
 * has the current match's bots manager spawn the round's bots.
 */
#include "game/flow/matchmaking_controller.h"

#include "engine/scene/game_object.h"
#include "game/bots/bots_manager.h"
#include "game/flow/gameplay_controller.h"

namespace game {

void MatchmakingController::show() {
  game_object().set_active(true);
  start_matchmaking();
}

void MatchmakingController::hide() {
  if (game_object().active_self()) game_object().set_active(false);
}

void MatchmakingController::start_matchmaking() {
  // The bot count was set by the match machine when it prepared the round.
  GameplayController* match = GameplayController::instance.get();
  // With no match published, or a match without a bots manager, the screen still opens but no bots
  // are spawned.
  if (match && match->bots_manager) match->bots_manager->spawn_bots();
}

const engine::MethodTable& MatchmakingController::methods() const {
  static const auto table = engine::MethodTable::of<MatchmakingController>(
      Behaviour::methods(),
      {{"show", &MatchmakingController::show}, {"hide", &MatchmakingController::hide}});
  return table;
}

}  // namespace game
