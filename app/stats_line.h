#pragma once
// `--stats`: once per second of play, one line on stdout with what the frames cost — frame time
// (median and 99th percentile of the real time between frames), draw calls per frame and
// triangles per second.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/frame_loop.h"

namespace app {

/// Prints frame statistics once per second of real time.
class StatsLine : public FrameClient {
 public:
  /// Prints to `out` (stdout by default).
  explicit StatsLine(std::FILE* out = stdout);

  /// Adds the frame's time, draw calls and triangles, and prints the line once a second is full.
  void after_tick(engine::Scene& scene) override;

  /// The line for one second's worth of frames: frame times in milliseconds, draw calls and
  /// triangles of each frame, over `seconds` of real time.
  static std::string line(std::vector<float>& frame_ms, long draw_calls, long triangles,
                          double seconds);

 private:
  using Clock = std::chrono::steady_clock;
  std::FILE* out_;
  bool started_ = false;
  Clock::time_point last_;
  Clock::time_point window_start_;
  std::vector<float> frame_ms_;
  long draw_calls_ = 0;
  long triangles_ = 0;
};

}  // namespace app
