/*
 * Counts frames and rewrites one progress line in place, timed on a steady clock. after_tick()
 * decides when an update is due and gathers the numbers, text() only formats them, and written_
 * remembers that a line is open, so that finish(), called directly or by the destructor, ends it
 * with a newline.
 */
#include "app/progress_line.h"

#include <unistd.h>

#include <string>

namespace app {

namespace {

using Clock = std::chrono::steady_clock;
/// Time between two updates of the line.
constexpr auto kInterval = std::chrono::milliseconds(500);

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool enabled, std::function<int()> matches_done,
                           int matches)
    : out_(out),
      enabled_(enabled),
      matches_done_(std::move(matches_done)),
      matches_(matches),
      start_(Clock::now()),
      last_(start_) {}

ProgressLine::~ProgressLine() {
  finish();
}

bool ProgressLine::is_terminal(std::FILE* file) {
  return file && isatty(fileno(file)) == 1;
}

std::string ProgressLine::text(int matches_done, int matches, double simulated, double wall) {
  char buf[160];
  // No elapsed time shows as speed 0 instead of dividing by zero; 120 s simulated in 4 s real
  // gives 30x.
  const double speed = wall > 0 ? simulated / wall : 0;
  if (matches > 0)
    std::snprintf(buf, sizeof buf, "matches %d/%d, %.0f s simulated, %.0fx real time", matches_done,
                  matches, simulated, speed);
  else
    std::snprintf(buf, sizeof buf, "%.0f s simulated, %.0fx real time", simulated, speed);
  return buf;
}

void ProgressLine::after_tick(engine::Scene& scene) {
  // The clock is read only on every 15th enabled frame, which keeps the cost low when frames run
  // as fast as possible.
  if (!enabled_ || (++frames_ % 15) != 0) return;
  const auto now = Clock::now();
  if (now - last_ < kInterval) return;
  last_ = now;
  const double wall = std::chrono::duration<double>(now - start_).count();
  const int done = matches_done_ ? matches_done_() : 0;
  // Padded so a shorter line covers a longer one; \r returns to the line's start.
  std::fprintf(out_, "\r%-70s", text(done, matches_, scene.time().time_precise(), wall).c_str());
  std::fflush(out_);
  written_ = true;
}

void ProgressLine::finish() {
  if (written_) std::fputc('\n', out_);
  written_ = false;
}

}  // namespace app
