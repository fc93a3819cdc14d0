#include "game/flow/level_complete_ui.h"

#include <string>
#include <utility>

#include "game/ads/ad_manager.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/race_standings.h"
#include "game/flow/session_manager.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/profile/personal_bests.h"
#include "game/ui/loading_screen.h"
#include "game/ui/play_sound.h"

namespace game {

namespace {

void set_active(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->set_active(active);
}

void set_button_active(const engine::Ref<engine::Button>& button, bool active) {
  if (button) button->game_object().set_active(active);
}

void play(const engine::Ref<PlaySound>& sound) {
  if (sound) sound->play();
}

void show_coin_counter() {
  if (CoinsController::instance) CoinsController::instance->show();
}

void show_loading() {
  if (LoadingScreen::instance) LoadingScreen::instance->show();
}

void hide_loading() {
  if (LoadingScreen::instance) LoadingScreen::instance->hide();
}

}  // namespace

void LevelCompleteUI::show(int coins_collected, UI_TYPE t, std::optional<std::string> s_rank) {
  // A "close" or "delayed_close" still pending from an earlier showing would leave this one, and
  // an ad still out from it must not act on this one.
  cancel_invoke();
  ++ad_request;
  ui_type = t;
  switch (t) {
    case UI_TYPE::WIN:
      text_title->text = "WINNER!";
      set_active(crown_object, true);
      set_active(round_object, false);
      set_active(reward_object, true);
      set_active(title_object, false);
      set_button_active(collect_button, true);
      set_button_active(close_button, true);
      set_button_active(next_button, false);
      set_collect_interactable(true);
      text_crowns_collected->text = "+" + std::to_string(win_crowns);
      show_coin_counter();
      play(win_sound);
      play(win_sound2);
      break;
    case UI_TYPE::ROUND:
      text_title->text = "QUALIFIED!";
      if (s_rank) text_rank->text = std::move(*s_rank);
      set_active(crown_object, false);
      set_active(round_object, true);
      set_active(reward_object, false);
      set_active(title_object, true);
      set_button_active(collect_button, false);
      set_button_active(close_button, false);
      set_button_active(next_button, true);
      play(win_sound);
      play(win_sound2);
      break;
    case UI_TYPE::LOST:
      text_title->text = "DISQUALIFIED!";
      set_active(crown_object, false);
      set_active(round_object, false);
      set_active(reward_object, true);
      set_active(title_object, true);
      set_button_active(collect_button, true);
      set_button_active(close_button, true);
      set_button_active(next_button, false);
      set_collect_interactable(true);
      text_crowns_collected->text = "0";
      show_coin_counter();
      play(lost_sound);
      break;
  }
  reward_complete = false;
  paid = false;
  closed = false;
  ad_pending = false;
  coins = coins_collected;
  text_coins_collected->text = "+" + std::to_string(coins_collected);
  // Three times nothing is nothing: a reward of 0 (a tutorial left) offers no ad.
  if (t != UI_TYPE::ROUND && coins_collected <= 0) set_button_active(collect_button, false);
  record_round(t);
  game_object().set_active(true);
}

void LevelCompleteUI::record_round(UI_TYPE t) {
  set_active(best_object, false);
  set_active(new_best_object, false);
  PersonalBests* bests = PersonalBests::instance.get();
  const GameplayController* match = GameplayController::instance.get();
  if (!bests || !match) return;
  RoundEnd end;
  end.course = match->get_current_level_index();
  end.tutorial = match->is_tutorial();
  // The match raises its round after opening this screen: it still names the round just raced.
  end.round = match->get_current_round();
  end.match_over = t == UI_TYPE::LOST || t == UI_TYPE::WIN;
  end.won = t == UI_TYPE::WIN && !end.tutorial;
  if (t != UI_TYPE::LOST) {
    if (RaceStandings* standings = RaceStandings::instance.get()) {
      standings->catch_up();  // this frame's finish, the player's own, may not be read yet
      for (const RacerRecord& r : standings->racers())
        if (r.is_player && r.place > 0) end.finish_seconds = r.finish_time;
    }
  }
  const std::optional<FinishRecord> finish = bests->record(end);
  if (!finish) return;
  set_active(best_object, true);
  set_active(new_best_object, finish->new_best);
  if (text_best) {
    std::string line = "Time " + PlayerStats::format(finish->time);
    if (finish->new_best)
      line += "   new best!";
    else if (finish->previous_best)
      line += "   Best " + PlayerStats::format(*finish->previous_best);
    text_best->text = std::move(line);
  }
}

void LevelCompleteUI::on_close_button() {
  // A reward paid by the ad (or a second press) must not be paid again here, nor one paid while
  // the ad is still out.
  if (paid || closed || ad_pending || ui_type == UI_TYPE::ROUND) return;
  paid = true;
  set_collect_interactable(false);
  // One save for the whole reward: a crash leaves the profile from before it or after it.
  DataManager::instance().pay_reward(coins, ui_type == UI_TYPE::WIN ? win_crowns : 0);
  invoke("delayed_close", kCloseDelay);
}

void LevelCompleteUI::on_collect_ad() {
  if (paid || closed || ad_pending || ui_type == UI_TYPE::ROUND) return;
  // Both paying buttons stay inert from this tap until the ad's outcome is shown: a second tap
  // would start a request whose callbacks replace this one's, and close would pay beneath the ad.
  ad_pending = true;
  set_collect_interactable(false);
  show_loading();
  play_rewareded_ad();
}

void LevelCompleteUI::play_rewareded_ad() {
  reward_complete = false;
  if (!AdManager::instance) {
    on_ad_failed();  // no ad service in this scene: the same as an ad that fails to load
    return;
  }
  // Each request gets its own number: only the latest request's callbacks act, so a late event
  // of an earlier request finds a newer number and does nothing. A reward that belongs to an
  // earlier showing cannot pay this one either: `show` clears `reward_complete`, and the ad
  // service drops a request's reward callback when its ad closes.
  const int request = ++ad_request;
  const engine::Ref<LevelCompleteUI> self(this);
  AdManager::instance->load_and_play_rewarded_video(
      [self, request] {
        if (self && request == self->ad_request) self->on_rewarded_ad_closed();
      },
      [self, request] {
        if (self && request == self->ad_request) self->on_ad_failed();
      },
      [self, request] {
        if (self && request == self->ad_request) self->on_ad_complete();
      });
}

void LevelCompleteUI::on_ad_complete() {
  reward_complete = true;
}

void LevelCompleteUI::on_ad_failed() {
  hide_loading();
  ad_finished();
}

void LevelCompleteUI::on_rewarded_ad_closed() {
  hide_loading();
  if (reward_complete) collect_ad();
  ad_finished();
}

void LevelCompleteUI::ad_finished() {
  // The outcome is on screen: without a payment the buttons work again.
  if (!ad_pending) return;
  ad_pending = false;
  if (!paid && !closed) set_collect_interactable(true);
}

void LevelCompleteUI::collect_ad() {
  // A reward that reports after the reward was collected as offered, or after the screen was
  // left, pays nothing.
  if (paid || closed) return;
  paid = true;
  set_collect_interactable(false);
  const int crowns = ui_type == UI_TYPE::WIN ? win_crowns * ad_multiplier : 0;
  DataManager::instance().pay_reward(coins * ad_multiplier, crowns);
  text_coins_collected->text = "+" + std::to_string(coins) + "x" + std::to_string(ad_multiplier);
  if (ui_type == UI_TYPE::WIN) text_crowns_collected->text = "+" + std::to_string(crowns);
  invoke("close", kAdCloseDelay);
}

void LevelCompleteUI::on_next_button() {
  delayed_close();
}

void LevelCompleteUI::delayed_close() {
  close();
}

void LevelCompleteUI::close() {
  // Leaving twice would start two rounds or open the menu twice.
  if (closed) return;
  closed = true;
  if (ui_type == UI_TYPE::ROUND)
    GameplayController::instance->on_button_next_level();
  else
    SessionManager::instance->go_main_menu();
  hide();
}

void LevelCompleteUI::hide() {
  game_object().set_active(false);
}

void LevelCompleteUI::set_collect_interactable(bool interactable) {
  if (collect_button) collect_button->interactable = interactable;
  if (close_button) close_button->interactable = interactable;
}

const engine::MethodTable& LevelCompleteUI::methods() const {
  static const auto table = engine::MethodTable::of<LevelCompleteUI>(
      Behaviour::methods(), {{"on_close_button", &LevelCompleteUI::on_close_button},
                             {"on_collect_ad", &LevelCompleteUI::on_collect_ad},
                             {"on_next_button", &LevelCompleteUI::on_next_button},
                             {"delayed_close", &LevelCompleteUI::delayed_close},
                             {"close", &LevelCompleteUI::close}});
  return table;
}

}  // namespace game
