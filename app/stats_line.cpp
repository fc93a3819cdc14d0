/*
 * Measures the real time from one after_tick() to the next and sums draw calls and triangles until
 * at least a second has passed, then prints a line and starts a new window. line() sorts the
 * caller's vector in place; after_tick() can allow that because it clears the vector right after.
 */
#include "app/stats_line.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace app {

StatsLine::StatsLine(std::FILE* out) : out_(out) {
  // clear() keeps this capacity, so a window of up to 1024 frames does not reallocate while frames
  // are being timed.
  frame_ms_.reserve(1024);
}

std::string StatsLine::line(std::vector<float>& frame_ms, long draw_calls, long triangles,
                            double seconds) {
  if (frame_ms.empty() || seconds <= 0) return "stats: no frames";
  const std::size_t n = frame_ms.size();
  std::sort(frame_ms.begin(), frame_ms.end());
  // An even count takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
  const float median = frame_ms[n / 2];
  // The 99th percentile by the nearest rank.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  // 150 frames give rank 149, so index 148; with 99 frames or fewer the rank is n, the slowest
  // frame.
  const float p99 = frame_ms[std::clamp<std::size_t>(rank, 1, n) - 1];
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "stats: %zu frames in %.2f s, frame %.2f ms median, %.2f ms p99, %.1f draw calls "
                "per frame, %.3f M triangles per second",
                n, seconds, static_cast<double>(median), static_cast<double>(p99),
                static_cast<double>(draw_calls) / static_cast<double>(n),
                static_cast<double>(triangles) / seconds / 1e6);
  return buf;
}

void StatsLine::after_tick(engine::Scene& scene) {
  const Clock::time_point now = Clock::now();
  const engine::RenderStats frame = scene.service<engine::Renderer>().backend().last_stats();
  if (!started_) {
    // The first frame has no frame before it to measure from.
    started_ = true;
    last_ = window_start_ = now;
    return;
  }
  frame_ms_.push_back(std::chrono::duration<float, std::milli>(now - last_).count());
  last_ = now;
  draw_calls_ += frame.draw_calls;
  triangles_ += frame.triangles;
  const double seconds = std::chrono::duration<double>(now - window_start_).count();
  if (seconds < 1.0) return;
  std::fprintf(out_, "%s\n", line(frame_ms_, draw_calls_, triangles_, seconds).c_str());
  std::fflush(out_);
  frame_ms_.clear();
  draw_calls_ = triangles_ = 0;
  window_start_ = now;
}

}  // namespace app
