#include "app/script_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/input_script.h"
#include "app/output_file.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"

namespace app {

namespace {

/// Times and directions are written to this many decimals: enough for the played-back frames and
/// fingers to land where the recorded ones did.
std::string number(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // Trailing zeros say nothing.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

std::string object_path(const engine::GameObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
    path.insert(0, t->game_object().name() + "/");
  return path;
}

void ScriptRecorder::note_tap(double at, const std::string& path) {
  lines_.push_back({at, "tap " + path, false});
}

void ScriptRecorder::note_seed(double at, std::uint64_t seed) {
  lines_.push_back({at, "seed " + std::to_string(seed), false});
}

void ScriptRecorder::after_tick(engine::Scene& scene) {
  end_ = scene.time().time_precise();
  // The events of this frame were queued before its tick: that is when the script must run them.
  const double at = scene.time().time_precise() - scene.time().frame_delta_time();
  for (const engine::InputEvent& e : scene.service<engine::Input>().frame_events()) {
    using Type = engine::InputEventType;
    if (e.pointer_id == stick_pointer_) {
      if (e.type == Type::POINTER_DOWN) {
        stick_origin_ = e.position;
      } else if (e.type == Type::POINTER_MOVE) {
        const engine::Vec2 d = e.position - stick_origin_;
        const float length = engine::length(d);
        if (length > 0)
          lines_.push_back(
              {at, "stick " + number(d.x / length, 6) + " " + number(d.y / length, 6), true});
      } else if (e.type == Type::POINTER_UP || e.type == Type::POINTER_CANCEL) {
        lines_.push_back({at, "stick off", true});
      }
    } else if (e.pointer_id == jump_pointer_) {
      if (e.type == Type::POINTER_DOWN) lines_.push_back({at, "press jump", false});
      if (e.type == Type::POINTER_UP) lines_.push_back({at, "release jump", false});
    }
  }
}

std::string ScriptRecorder::text() const {
  std::string out =
      "# Recorded from the autopilot: its taps on the menus, its finger on the stick and the jump\n"
      "# button, each at the frame it reached the game.\n";
  double now = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Line& l = lines_[i];
    // A wait starts in the frame of the line before it: measured from that line's own time and
    // rounded down, the next line runs in its own frame, never one later.
    const double wait = std::floor((l.time - now) * 1e4) / 1e4;
    if (wait > 0) out += "wait " + number(wait, 4) + "\n";
    now = l.time;
    std::string command = l.command;
    if (l.stick && command != "stick off") {
      double until = kLongestScriptTime;
      for (std::size_t j = i + 1; j < lines_.size(); ++j)
        if (lines_[j].stick) {
          until = lines_[j].time - l.time + 1.0 / 60;  // held until the next stick line takes over
          break;
        }
      command += " " + number(std::min(until, kLongestScriptTime), 4);
    }
    out += command + "\n";
  }
  // To the end of the run, so that a replay sees what the recorded run saw.
  const double rest = std::floor((end_ - now) * 1e4) / 1e4;
  if (rest > 0) out += "wait " + number(rest, 4) + "\n";
  return out;
}

bool ScriptRecorder::write(const std::string& path) const {
  std::string why;
  if (!write_output(path, text(), why)) {
    std::fprintf(stderr, "round-rush: cannot write the recorded script to %s: %s\n", path.c_str(),
                 why.c_str());
    return false;
  }
  return true;
}

}  // namespace app
