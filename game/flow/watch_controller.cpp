/*
 * Runs as a two-state loop driven by update(): idle frames decide whether WATCH is offered, and
 * watching frames aim the camera, refresh the counter and test for the end. watch() records the
 * camera target, finish count and start time, and stop() puts the screen and camera back. The view
 * follows a rank among the racers still running, not a fixed racer, so the camera changes target
 * when two of them swap places.
 */
#include "game/flow/watch_controller.h"

#include <algorithm>
#include <string>

#include "engine/ui/rect_transform.h"

#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/race_standings.h"
#include "game/flow/results_table.h"

namespace game {

namespace {

std::string ordinal(int n) {
  // 11, 12 and 13 break the last-digit rule, so the last two digits are tested first: 112 gives
  // "112th", while 22 gives "22nd".
  const int tens = n % 100;
  const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                       : n % 10 == 1              ? "st"
                       : n % 10 == 2              ? "nd"
                       : n % 10 == 3              ? "rd"
                                                  : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

bool WatchController::can_watch() const {
  if (watching_ || !match || !standings || !result) return false;
  if (match->gameState() != GameState::LOST || !result->game_object().active_self()) return false;
  if (result->get_ui_type() != LevelCompleteUI::UI_TYPE::LOST) return false;
  for (const RacerRecord& r : standings->racers())
    if (!r.is_player && r.running && r.place == 0 && r.racer) return true;
  return false;
}

void WatchController::update() {
  if (watching_) {
    // Following and counting come before the end test, so the finish that ends the round is still
    // counted on screen.
    follow();
    show_count();
    if (round_over()) stop();
    return;
  }
  offer(can_watch());
}

void WatchController::on_disable() {
  // Hidden with the race's screens: the result screen opens next time with OK alone in the
  // middle, and WATCH only once there is something to watch.
  if (!watching_) offer(false);
}

void WatchController::offer(bool shown) {
  // Returning on an unchanged state makes the per-frame call from update() cheap, and OK moves
  // only when WATCH appears or goes.
  if (!watch_button || watch_button->active_self() == shown) return;
  watch_button->set_active(shown);
  if (close_button)
    close_button->set_anchored_position(
        {shown ? close_beside_watch_x : close_alone_x, close_button->anchored_position().y});
}

void WatchController::watch() {
  if (!can_watch()) return;
  watching_ = true;
  woken_.clear();
  // The bots the lost round stopped go on from where they stood.
  for (const RacerRecord& r : standings->racers()) {
    PlayerController* pc = r.racer.get();
    if (r.is_player || !r.running || r.place > 0 || !pc) continue;
    pc->game_object().set_active(true);
    pc->set_ready(pc->transform().position(), pc->transform().rotation());
    pc->set_go();
    woken_.emplace_back(*pc);
  }
  standings->set_watching(true);
  // Baseline for round_over(), which counts only the finishes that come after this point.
  finished_at_start_ = standings->finished_count();
  open_slots_ = standings->slots() - finished_at_start_;
  running_at_start_ = static_cast<int>(woken_.size());
  started_at_ = time().time_precise();
  rank_ = 0;
  watched_ = nullptr;
  // Must be read before follow() below retargets the camera, since stop() hands this target back.
  camera_target_before_ = camera ? camera->get_target() : nullptr;
  // The table is held before the result screen goes inactive, and stop() releases it only after
  // the screen is active again.
  if (table) table->hold(true);
  result->game_object().set_active(false);
  if (bar) bar->set_active(true);
  follow();
}

bool WatchController::round_over() const {
  if (!match || match->gameState() != GameState::LOST) return true;
  if (time().time_precise() - started_at_ >= kMaxWatchTime) return true;
  const int finished = standings ? standings->finished_count() - finished_at_start_ : 0;
  // With 3 slots and 1 finisher at the start, 2 slots are open: five woken bots end the round
  // after two more finishes, a single one after its own. With no slot open, every woken bot has to
  // finish.
  const int to_finish =
      open_slots_ > 0 ? std::min(open_slots_, running_at_start_) : running_at_start_;
  return finished >= to_finish;
}

void WatchController::follow() {
  if (!standings) return;
  const std::vector<PlayerController*> running = standings->running_by_lead();
  if (running.empty()) return;
  // The list shrinks as racers finish, and next() may step past its end: with 3 running, rank 3
  // comes back to 2.
  rank_ = std::clamp(rank_, 0, static_cast<int>(running.size()) - 1);
  PlayerController* target = running[static_cast<std::size_t>(rank_)];
  // Also retargets when something else has moved the camera off the watched racer.
  if (camera && (watched_.get() != target || camera->get_target() != &target->transform()))
    camera->set_target(engine::Ref<engine::Transform>(target->transform()), false);
  watched_ = target;
  if (bar_text) {
    std::string name = "?";
    for (const RacerRecord& r : standings->racers())
      if (r.racer.get() == target) name = r.name;
    // Those already finished hold the places ahead: with 2 finished, rank 0 reads "3rd".
    bar_text->text = "Watching " + name + " - " + ordinal(standings->finished_count() + rank_ + 1);
  }
}

void WatchController::show_count() {
  if (!counter || !standings) return;
  const int slots = standings->slots();
  // Capped, so 4 finishers for 3 slots still read "3/3".
  const std::string text =
      std::to_string(std::min(standings->finished_count(), slots)) + "/" + std::to_string(slots);
  if (counter->text != text) counter->text = text;
}

void WatchController::next() {
  if (!watching_) return;
  ++rank_;
  follow();
}

void WatchController::previous() {
  if (!watching_) return;
  rank_ = std::max(rank_ - 1, 0);
  follow();
}

void WatchController::stop() {
  if (!watching_) return;
  watching_ = false;
  // The bots leave the race again, as the lost round left them.
  for (const auto& bot : woken_) {
    if (!bot) continue;
    bot->set_lost();
    bot->game_object().set_active(false);
  }
  woken_.clear();
  watched_ = nullptr;
  if (standings) standings->set_watching(false);
  if (camera) camera->set_target(camera_target_before_, true);
  if (bar) bar->set_active(false);
  if (result) result->game_object().set_active(true);
  if (table) table->hold(false);
}

}  // namespace game
