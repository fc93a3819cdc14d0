#include "game/flow/gameplay_controller.h"

namespace game {

const char* to_string(GameState state) {
  switch (state) {
    case GameState::INACTIVE: return "INACTIVE";
    case GameState::READY: return "READY";
    case GameState::MATCHMAKING: return "MATCHMAKING";
    case GameState::COUNTDOWN: return "COUNTDOWN";
    case GameState::GO: return "GO";
    case GameState::FAILED: return "FAILED";
    case GameState::CLEARED: return "CLEARED";
    case GameState::LOST: return "LOST";
  }
  return "?";
}

int GameplayController::lost_reward(int round) {
  return round >= 0 && round < 5 ? kLostRewards[round] : 0;
}

void GameplayController::awake() { instance = this; }

const engine::MethodTable& GameplayController::methods() const { return Behaviour::methods(); }

void GameplayController::set_game_inactive() { set_state(GameState::INACTIVE); }
void GameplayController::set_game_ready() {
  current_round = 0;
  set_state(GameState::READY);
}
void GameplayController::go_matchmaking() { set_state(GameState::MATCHMAKING); }
void GameplayController::on_button_play() {}
void GameplayController::on_button_next_level() {}
void GameplayController::on_button_replay() {}
void GameplayController::on_button_leave() {}
bool GameplayController::player_died() { return false; }
void GameplayController::player_finished_level() {}
void GameplayController::new_winner() {}
void GameplayController::player_lost_level() {}
void GameplayController::continue_after_fail() {}
void GameplayController::camera_reset_lost() {}
void GameplayController::set_state(GameState new_state) { game_state = new_state; }
void GameplayController::update_lives_ui() {}
void GameplayController::update_winners_counter() {}
void GameplayController::deactivate_all() {}
void GameplayController::load_level(int) {}
void GameplayController::camera_start_scrolling_level() {}
void GameplayController::matchmaking_finished() {}
void GameplayController::go_countdown() {}
void GameplayController::count_down_anim_finished() {}
void GameplayController::delayed_show_lost_screen() {}

}  // namespace game
