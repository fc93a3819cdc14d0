#pragma once
// Writes what the autopilot did as an input script: its taps on the menus (by the path of the
// object tapped), its finger on the stick (as directions held) and on the jump button, each at
// the frame it reached the game. Played back with --script on the same seed and profile, the
// script plays the same game; it is also how scripts for tests are made.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "engine/core/math.h"

namespace app {

/// Records the synthetic fingers' events of every frame and writes them as a script at the end.
class ScriptRecorder : public FrameClient {
 public:
  /// Records the fingers on the stick and the jump button with these pointer ids.
  ScriptRecorder(int stick_pointer, int jump_pointer)
      : stick_pointer_(stick_pointer), jump_pointer_(jump_pointer) {}

  /// A tap on the object at `path`, queued at game time `at` (before the frame that delivers it).
  void note_tap(double at, const std::string& path);

  /// The random source started again from `seed` at game time `at`.
  void note_seed(double at, std::uint64_t seed);

  /// Turns the stick and jump fingers' events of the frame just run into script lines.
  void after_tick(engine::Scene& scene) override;

  /// The script recorded so far, as text.
  std::string text() const;
  /// Writes the script to `path`; false (with one line on stderr) when it cannot.
  bool write(const std::string& path) const;

 private:
  struct Line {
    double time = 0;      // game time at which the line must run (before the frame's tick)
    std::string command;  // everything but a stick's duration
    bool stick = false;   // a "stick x y" line, whose duration runs to the next stick line
  };

  int stick_pointer_;
  int jump_pointer_;
  engine::Vec2 stick_origin_{0, 0};
  double end_ = 0;  // game time at the end of the last frame recorded
  std::vector<Line> lines_;
};

/// The path of `object` from its root, names joined by '/'.
std::string object_path(const engine::GameObject& object);

}  // namespace app
