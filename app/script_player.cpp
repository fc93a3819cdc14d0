/*
 * Plays a script's events in order, ahead of each frame. Every before_tick runs events from next_
 * on until one has to wait, one fails or the list ends; run() answers false for "not yet", and the
 * same event is asked again next frame. A stick hold runs beside the events on game time, while
 * waits use real time. The first failure ends the script.
 */
#include "app/script_player.h"

#include <cmath>
#include <cstdio>

#include "engine/core/random.h"
#include "engine/platform/input.h"
#include "engine/ui/event_system.h"

namespace app {

namespace {

/// Times are sums of frame deltas: this much short of a deadline counts as there.
constexpr double kTimeSlack = 1e-6;

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

}  // namespace

ScriptPlayer::ScriptPlayer(InputScript script, game::ControlPadDriver pad)
    : script_(std::move(script)), pad_(std::move(pad)) {}

// A failure counts as done. Otherwise the last event may have been played while its stick hold is
// still running, so that must end too.
bool ScriptPlayer::done() const {
  return failure_.has_value() || (next_ >= script_.events.size() && !stick_until_);
}

// Keeps the first failure only, in the form file:line: reason.
void ScriptPlayer::fail(const ScriptEvent& e, const std::string& what) {
  if (!failure_) failure_ = script_.file + ":" + std::to_string(e.line) + ": " + what;
}

// True means the event is over, even if it failed; false keeps it current.
bool ScriptPlayer::run(const ScriptEvent& e, engine::Scene& scene, double now) {
  using Kind = ScriptEvent::Kind;
  engine::Input& input = scene.service<engine::Input>();
  switch (e.kind) {
    case Kind::WAIT:
      // Set on the first ask only, so later frames measure from the same moment: a 2 s wait begun
      // at 10 ends once now reaches 12, less the slack.
      if (!waiting_since_) waiting_since_ = now;
      if (now + kTimeSlack < *waiting_since_ + e.seconds) return false;
      waiting_since_.reset();
      return true;
    case Kind::WAIT_FOR:
      // Looked for before the deadline is tested, so an object that appears on the last frame
      // still counts.
      if (scene.find(e.path)) {
        waiting_since_.reset();
        return true;
      }
      if (!waiting_since_) waiting_since_ = now;
      if (now + kTimeSlack >= *waiting_since_ + e.seconds) {
        fail(e, "'" + e.path + "' was not there after " + seconds_text(e.seconds) + " s");
        return true;
      }
      return false;
    case Kind::TAP: {
      const auto centre = scene.service<engine::EventSystem>().screen_center(e.path);
      if (!centre) {
        fail(e, "no active UI object at '" + e.path + "' to tap");
        return true;
      }
      input.press(*centre, kTapPointer);
      input.release(*centre, kTapPointer);
      return true;
    }
    case Kind::PRESS_JUMP:
    case Kind::RELEASE_JUMP:
    case Kind::JUMP:
      if (!pad_.has_jump_button()) {
        fail(e, "this game has no jump button to press");
        return true;
      }
      // JUMP passes both tests and so presses and releases within one call.
      if (e.kind != Kind::RELEASE_JUMP) pad_.press_jump();
      if (e.kind != Kind::PRESS_JUMP) pad_.release_jump();
      return true;
    case Kind::STICK:
      if (!pad_.has_stick()) {
        fail(e, "this game has no stick to hold");
        return true;
      }
      // The event is over at once, so the following ones run during the hold; a later STICK
      // replaces both direction and deadline.
      stick_direction_ = e.direction;
      // A hold lasts its seconds of game time: a pause in the middle does not use it up.
      stick_until_ = scene.time().time_precise() + e.seconds;
      return true;
    case Kind::STICK_OFF:
      stick_until_.reset();
      pad_.release_stick();
      return true;
    case Kind::KEY:
      input.press_key(e.key);
      input.release_key(e.key);
      return true;
    case Kind::KEY_DOWN:
      input.press_key(e.key);
      return true;
    case Kind::KEY_UP:
      input.release_key(e.key);
      return true;
    case Kind::SEED:
      engine::random().set_seed(e.seed);
      return true;
  }
  return true;
}

void ScriptPlayer::before_tick(engine::Scene& scene) {
  if (failure_) return;
  // Waits count real time, so a script also waits through a paused game.
  const double now = scene.time().real_time();
  while (next_ < script_.events.size() && !failure_) {
    if (!run(script_.events[next_], scene, now)) break;
    ++next_;
  }
  // Comes after the events so that a hold begun this frame already acts in it. The stick is held
  // anew each frame until the deadline, then released once.
  if (stick_until_) {
    if (scene.time().time_precise() + kTimeSlack >= *stick_until_) {
      stick_until_.reset();
      pad_.release_stick();
    } else {
      pad_.hold_stick(stick_direction_);
    }
  }
}

}  // namespace app
