/*
 * Watches a running game tick by tick and fills a report of matches, their rounds and their
 * racers. after_tick drives it by comparing the game state with the one seen a tick before:
 * leaving INACTIVE opens a match, MATCHMAKING or a direct GO opens a round, GO starts the race,
 * and CLEARED or LOST closes it. While a race runs, watch_racers looks for racers that leave the
 * GO state and decides whether they died, finished or gave up. begin_round fills racers_ and the
 * round's own racer list in step, so one index means the same racer in both.
 */
#include "app/match_recorder.h"

#include <algorithm>

#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "game/bots/bots_manager.h"
#include "game/flow/level_complete_ui.h"
#include "game/profile/data_manager.h"

namespace app {

namespace {

using game::GameState;
using game::PlayerState;

/// A racer that stays this close (m) to one spot is stalling.
constexpr float kStallRadius = 1.5f;

const char* form_name(game::LevelCompleteUI::UI_TYPE t) {
  switch (t) {
    case game::LevelCompleteUI::UI_TYPE::LOST:
      return "LOST";
    case game::LevelCompleteUI::UI_TYPE::ROUND:
      return "ROUND";
    case game::LevelCompleteUI::UI_TYPE::WIN:
      return "WIN";
  }
  return "LOST";
}

}  // namespace

engine::Json profile_json() {
  return profile_json(game::DataManager::instance().user_data);
}

engine::Json profile_json(const game::DataManager::UserData& u) {
  engine::Json j;
  j["tuto_done"] = u.tuto_done;
  j["name"] = u.name;
  j["coins_count"] = u.coins_count;
  j["crowns_count"] = u.crowns_count;
  j["current_level"] = u.current_level;
  j["current_skin"] = u.current_skin;
  engine::Json owned = engine::Json::array();
  for (std::size_t i = 0; i < u.skin_unlocked.size(); ++i)
    if (u.skin_unlocked[i]) owned.push_back(i);
  j["skins_owned"] = owned;
  j["sound_on"] = u.sound_on;
  j["vibration_on"] = u.vibration_on;
  return j;
}

// The last round stays current after its race, until the next begins or the match ends, so late
// payouts still reach it. The pointer must not be kept across begin_match or begin_round, which
// append to the lists.
RoundReport* MatchRecorder::round() {
  if (!in_match_ || report_.matches.empty() || report_.matches.back().rounds.empty())
    return nullptr;
  return &report_.matches.back().rounds.back();
}

double MatchRecorder::race_seconds(const engine::Scene& scene) const {
  return race_running_ ? scene.time().time_precise() - race_start_ : 0;
}

void MatchRecorder::begin_match(double now) {
  match_start_ = now;
  MatchReport m;
  m.index = static_cast<int>(report_.matches.size());
  m.seed = next_seed_;
  // A seed belongs to one match: the next has none unless a new one is set.
  next_seed_.reset();
  report_.matches.push_back(std::move(m));
  in_match_ = true;
  in_round_ = false;
  race_running_ = false;
}

void MatchRecorder::end_match() {
  MatchReport& m = report_.matches.back();
  const RoundReport* last = m.rounds.empty() ? nullptr : &m.rounds.back();
  if (last && last->ending) {
    const std::string& e = *last->ending;
    m.outcome = e == "won"         ? "won"
                : e == "left"      ? "left"
                : e == "qualified" ? "unfinished"
                                   : "lost";
  }
  in_match_ = false;
  in_round_ = false;
  race_running_ = false;
  racers_.clear();
  ++matches_finished_;
}

void MatchRecorder::begin_round(engine::Scene& scene) {
  game::GameplayController& match = *game_.match;
  RoundReport r;
  r.round = match.get_current_round();
  r.course = match.get_current_level_index();
  r.slots = match.get_winners_max();
  racers_.clear();
  if (game::PlayerController* p = match.player_controller.get()) {
    racers_.push_back({engine::Ref<game::PlayerController>(p), p->player_state, true});
    r.racers.push_back({"player", p->get_current_skin_index(), {}, {}, 0, 0, 0});
  }
  if (game::BotsManager* bots = match.bots_manager.get()) {
    int n = 0;
    for (const auto& b : bots->get_player_bots()) {
      ++n;
      // A missing bot still uses up its number: with the second one gone the names are 'bot 1' and
      // 'bot 3'.
      if (!b) continue;
      racers_.push_back({b, b->player_state, false});
      r.racers.push_back(
          {"bot " + std::to_string(n), b->get_current_skin_index(), {}, {}, 0, 0, 0});
    }
  }
  MatchReport& m = report_.matches.back();
  if (r.round < 0) m.tutorial = true;
  m.rounds.push_back(std::move(r));
  in_round_ = true;
  race_running_ = false;
  left_ = false;
  last_lives_ = match.get_lives();
  (void)scene;
}

void MatchRecorder::watch_racers(engine::Scene& scene, double now) {
  game::GameplayController& match = *game_.match;
  RoundReport* r = round();
  if (!r) return;
  const GameState state = match.gameState();
  const bool race_ended_now = state != GameState::GO;
  const int lives = match.get_lives();
  // Places go on from the highest given: after 1 and 2 comes 3. Racers that finish in the same
  // tick are placed in list order, the player first.
  int next_place = 1;
  for (const RacerReport& racer : r->racers)
    if (racer.place) next_place = std::max(next_place, *racer.place + 1);

  for (std::size_t i = 0; i < racers_.size() && i < r->racers.size(); ++i) {
    Racer& tracked = racers_[i];
    const game::PlayerController* pc = tracked.character.get();
    if (!pc) continue;
    const PlayerState s = pc->player_state;
    // Only the step out of GO is judged, so a racer that stays down for many ticks counts once.
    if (tracked.last == PlayerState::GO && s != PlayerState::GO) {
      RacerReport& out = r->racers[i];
      // Bots have no life count here, so a scheduled return to the checkpoint is what marks their
      // death.
      const bool respawning = scene.is_scheduled(*pc, "back_to_checkpoint");
      // A death costs one life; giving the round up takes all that are left at once.
      const bool gave_up = tracked.player && (left_ || lives < last_lives_ - 1);
      if (gave_up) left_ = true;
      const bool player_lost_a_life = tracked.player && !gave_up && lives < last_lives_;
      bool finished = false;
      if (gave_up) {
        // neither a death nor a finish
      } else if (respawning || player_lost_a_life) {
        ++out.deaths;
        if (player_lost_a_life) out.lives_lost += last_lives_ - lives;
      } else if (s == PlayerState::WIN || s == PlayerState::LOST) {
        finished = true;  // a finisher that the round's end found at the line
      } else if (s == PlayerState::INACTIVE) {
        // Vanished at the line, unless the end of the round took it off the course.
        finished = tracked.player ? state == GameState::CLEARED : !race_ended_now;
      }
      if (finished) {
        out.finish_time = report_seconds(now - race_start_);
        out.place = next_place++;
      }
    }
    tracked.last = s;
    watch_stall(tracked, r->racers[i], *pc, now);
  }
  last_lives_ = lives;
}

// The anchor is where the racer was when the count began; while it stays within 1.5 m, circling
// included, the time grows. Near one spot from second 10 to 14 gives a stall of 4.
void MatchRecorder::watch_stall(Racer& tracked, RacerReport& out, const game::PlayerController& pc,
                                double now) {
  if (pc.player_state != PlayerState::GO || !pc.rigidbody ||
      !pc.game_object().active_in_hierarchy()) {
    // A negative time means no anchor, so time spent out of the race does not count and a new
    // anchor is set on return.
    tracked.anchor_time = -1;
    return;
  }
  const engine::Vec3 p = pc.rigidbody->position();
  if (tracked.anchor_time < 0 || engine::distance(p, tracked.anchor) > kStallRadius) {
    tracked.anchor = p;
    tracked.anchor_time = now;
    return;
  }
  out.longest_stall = std::max(out.longest_stall, now - tracked.anchor_time);
}

void MatchRecorder::end_race(engine::Scene& scene, GameState now) {
  race_running_ = false;
  RoundReport* r = round();
  if (!r) return;
  game::GameplayController& match = *game_.match;
  r->length = report_seconds(scene.time().time_precise() - race_start_);
  const bool player_finished = !r->racers.empty() && r->racers.front().finish_time.has_value();
  if (now == GameState::CLEARED) {
    // A negative round (the tutorial) or one from 3 up counts as the last: clearing round 2 gives
    // 'qualified', round 3 'won'.
    r->ending = (r->round < 0 || r->round >= 3) ? "won" : "qualified";
  } else if (player_finished) {
    r->ending = "no_slot_left";
  } else if (left_) {
    // Tested before the lives, since giving up takes those as well.
    r->ending = "left";
  } else if (match.get_lives() <= 0) {
    r->ending = "out_of_lives";
  } else {
    r->ending = "no_slot_left";
  }
}

void MatchRecorder::after_tick(engine::Scene& scene) {
  game::GameplayController* match = game_.match.get();
  if (!match) return;
  const double now = scene.time().time_precise();
  const GameState state = match->gameState();

  // What the profile gained since the last frame belongs to the round being played or closed.
  const auto& profile = game::DataManager::instance().user_data;
  // Taken as a difference between ticks, and the last values move on outside rounds too, so coins
  // spent or won in between are not booked to the next round.
  const int coins = profile.coins_count - last_coins_;
  const int crowns = profile.crowns_count - last_crowns_;
  last_coins_ = profile.coins_count;
  last_crowns_ = profile.crowns_count;
  if (RoundReport* r = round()) {
    r->coins_paid += coins;
    r->crowns_paid += crowns;
    report_.matches.back().coins_paid += coins;
    report_.matches.back().crowns_paid += crowns;
  }

  // Must come before the state change is handled: in the tick that turns GO into CLEARED, end_race
  // needs the finish time set here.
  if (race_running_) watch_racers(scene, now);

  if (state != last_state_) {
    if (last_state_ == GameState::INACTIVE && state != GameState::INACTIVE) begin_match(now);
    // A GO that follows COUNTDOWN belongs to a round already opened; any other GO opens its own,
    // so INACTIVE to GO opens match, round and race in one tick.
    if (in_match_ && (state == GameState::MATCHMAKING ||
                      (state == GameState::GO && last_state_ != GameState::COUNTDOWN)))
      begin_round(scene);
    if (in_match_ && state == GameState::GO) {
      race_running_ = true;
      race_start_ = now;
      for (Racer& r : racers_)
        if (const auto* pc = r.character.get()) r.last = pc->player_state;
      if (RoundReport* r = round()) r->start_time = report_seconds(now - match_start_);
    }
    if (last_state_ == GameState::GO && (state == GameState::CLEARED || state == GameState::LOST))
      end_race(scene, state);
    if (state == GameState::INACTIVE && in_match_) end_match();
  }

  if (RoundReport* r = round(); r && !r->result_form && game_.result_screen &&
                                game_.result_screen->game_object().active_in_hierarchy())
    r->result_form = form_name(game_.result_screen->get_ui_type());
  last_state_ = state;
}

// A match cut short here does not go through end_match: it is not counted as finished and its
// outcome is left as it was.
void MatchRecorder::finish() {
  in_round_ = false;
  race_running_ = false;
  in_match_ = false;
}

}  // namespace app
