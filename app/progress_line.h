#pragma once
// A progress line for long runs: matches done, game time simulated and how many times faster than
// real time, rewritten in place on standard error about twice a second. Silent when standard
// error is not a terminal, so logs and pipes stay clean.

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/frame_loop.h"

namespace app {

/// Rewrites one status line on a terminal.
class ProgressLine : public FrameClient {
 public:
  /// Reports to `out` when `enabled`; `matches_done` says how many matches are over, of `matches`
  /// (0: the run has no match count).
  ProgressLine(std::FILE* out, bool enabled, std::function<int()> matches_done, int matches);
  ~ProgressLine() override;

  /// When enabled, rewrites the line once half a second of real time has passed since the last.
  void after_tick(engine::Scene& scene) override;
  /// Ends the line (a newline after the last update), once.
  void finish();

  /// Whether `file` is a terminal.
  static bool is_terminal(std::FILE* file);
  /// The line for a run `simulated` game seconds into it after `wall` real seconds.
  static std::string text(int matches_done, int matches, double simulated, double wall);

 private:
  std::FILE* out_;
  bool enabled_;
  std::function<int()> matches_done_;
  int matches_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  bool written_ = false;
  long frames_ = 0;
};

}  // namespace app
