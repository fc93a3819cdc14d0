#include "game/flow/race_standings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/bots/bots_manager.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"
#include "game/profile/data_manager.h"

namespace game {

namespace {

// A character whose death hid it comes back from its checkpoint after this delayed call.
constexpr const char* kRespawnCall = "back_to_checkpoint";

float distance_to_finish(const PlayerController& racer, const GameplayController& match) {
  if (!match.current_level || !match.current_level->Finish_Position) return 0;
  const engine::Vec3 d =
      match.current_level->Finish_Position->position() - racer.transform().position();
  return std::sqrt(d.x * d.x + d.z * d.z);
}

}  // namespace

void RaceStandings::awake() {
  instance = this;
}

std::string RaceStandings::bot_name(int index) {
  static const std::array<const char*, 20> names = {
      "Bouncer", "Zippy",  "Noodle", "Pickle", "Blip",   "Marsh",  "Turbo",
      "Gizmo",   "Pebble", "Waffle", "Sprout", "Jolt",   "Mochi",  "Dash",
      "Biscuit", "Fizz",   "Pogo",   "Tofu",   "Rocket", "Bubbles"};
  const auto i = static_cast<std::size_t>(std::max(index, 0)) % names.size();
  return names[i];
}

void RaceStandings::update() {
  catch_up();
  // Read at frame end only: a catch-up in the middle of the round's end sees the others hidden.
  if (racing_) mark_running();
}

void RaceStandings::catch_up() {
  if (!match) return;
  const GameState state = match->gameState();
  if (state == GameState::GO && !racing_) start_race();
  if (racing_ || watching_) read_finishes();
  racing_ = state == GameState::GO;
}

void RaceStandings::mark_running() {
  for (RacerRecord& r : racers_) {
    const PlayerController* pc = r.racer.get();
    r.running = pc && r.place == 0 &&
                (pc->player_state == PlayerState::GO ||
                 (pc->player_state == PlayerState::INACTIVE && pc->is_invoking(kRespawnCall)));
  }
}

void RaceStandings::start_race() {
  racers_.clear();
  finished_ = 0;
  bot_finishes_ = 0;
  watching_ = false;
  start_time_ = time().time_precise();
  slots_ = match->get_winners_max();
  if (match->player_controller) {
    RacerRecord me;
    me.racer = match->player_controller;
    me.name = DataManager::instance().user_data.name;
    me.skin = match->player_controller->get_current_skin_index();
    me.is_player = true;
    racers_.push_back(me);
  }
  if (match->bots_manager) {
    int k = 0;
    for (const auto& bot : match->bots_manager->get_player_bots()) {
      if (!bot) continue;
      RacerRecord r;
      r.racer = bot;
      r.name = bot_name(k++);
      r.skin = bot->get_current_skin_index();
      racers_.push_back(r);
    }
  }
}

void RaceStandings::finish(RacerRecord& r) {
  r.place = ++finished_;
  r.finish_time = race_time();
}

void RaceStandings::read_finishes() {
  const GameState state = match->gameState();
  for (RacerRecord& r : racers_) {
    PlayerController* pc = r.racer.get();
    if (!pc || r.place > 0) continue;
    const bool shown = pc->game_object().active_self();
    const PlayerState ps = pc->player_state;
    // A finisher that ends the round (the player's finish, or the bot taking the last slot)
    // stays at the finish in sight; so does a bot finishing while watched.
    if (shown && (ps == PlayerState::WIN || ps == PlayerState::LOST)) {
      if (!r.is_player) ++bot_finishes_;
      finish(r);
      continue;
    }
    // While racing, a bot's finish hides it for good and takes a slot; a death hides it only
    // until its checkpoint call. (A round that has just ended hid the others without a slot.)
    if (!r.is_player && state == GameState::GO && ps == PlayerState::INACTIVE && !shown &&
        !pc->is_invoking(kRespawnCall) && bot_finishes_ < match->get_winners_count()) {
      ++bot_finishes_;
      finish(r);
    }
  }
}

float RaceStandings::race_time() const {
  if (racers_.empty()) return 0;
  return static_cast<float>(time().time_precise() - start_time_);
}

std::vector<const RacerRecord*> RaceStandings::by_finish() const {
  std::vector<const RacerRecord*> out;
  for (const RacerRecord& r : racers_) out.push_back(&r);
  // Those who did not finish follow, the one that got nearest the finish first.
  const GameplayController* m = match.get();
  auto gap = [m](const RacerRecord* r) {
    const PlayerController* pc = r->racer.get();
    return pc && m ? distance_to_finish(*pc, *m) : 1e9f;
  };
  std::stable_sort(out.begin(), out.end(), [&gap](const RacerRecord* a, const RacerRecord* b) {
    if ((a->place > 0) != (b->place > 0)) return a->place > 0;
    if (a->place > 0) return a->place < b->place;
    return gap(a) < gap(b);
  });
  return out;
}

std::vector<PlayerController*> RaceStandings::running_by_lead() const {
  std::vector<PlayerController*> out;
  if (!match) return out;
  for (const RacerRecord& r : racers_) {
    PlayerController* pc = r.racer.get();
    if (!pc || r.is_player || r.place > 0) continue;
    if (pc->player_state == PlayerState::GO && pc->game_object().active_self()) out.push_back(pc);
  }
  const GameplayController& m = *match;
  std::stable_sort(out.begin(), out.end(), [&m](PlayerController* a, PlayerController* b) {
    return distance_to_finish(*a, m) < distance_to_finish(*b, m);
  });
  return out;
}

}  // namespace game
