#pragma once
// Plays a checked input script into a running scene: taps by object path, the jump button and
// the stick through synthetic fingers, keys, and waits on game time.

#include <optional>
#include <string>

#include "app/frame_loop.h"
#include "app/input_script.h"
#include "game/bots/control_pad_driver.h"

namespace app {

/// Plays one script, a line at a time, before each frame's tick.
class ScriptPlayer : public FrameClient {
 public:
  /// Pointer id of the finger that taps UI objects.
  static constexpr int kTapPointer = 12;

  /// Plays `script`, pressing the stick and the jump button through `pad` (which may have
  /// neither: a line that needs one then fails the run).
  ScriptPlayer(InputScript script, game::ControlPadDriver pad);

  /// Runs the lines that are due, up to the first that must wait, and keeps a held stick held.
  void before_tick(engine::Scene& scene) override;
  /// The script is work the run waits for.
  bool has_work() const override { return true; }
  /// Whether every line has run and the last stick hold is over, or a line failed.
  bool done() const override;
  /// The first line the scene could not serve, as "FILE:LINE: what is wrong".
  std::optional<std::string> failure() const override { return failure_; }

  /// Index of the next line to run.
  std::size_t position() const { return next_; }

 private:
  /// Runs the current line; false when it is still waiting.
  bool run(const ScriptEvent& e, engine::Scene& scene, double now);
  void fail(const ScriptEvent& e, const std::string& what);

  InputScript script_;
  game::ControlPadDriver pad_;
  std::size_t next_ = 0;
  std::optional<double> waiting_since_;
  std::optional<double> stick_until_;
  engine::Vec2 stick_direction_{0, 0};
  std::optional<std::string> failure_;
};

}  // namespace app
