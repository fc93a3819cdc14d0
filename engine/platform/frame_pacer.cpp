#include "engine/platform/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::duration FramePacer::period() const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_));
}

FramePacer::Clock::time_point FramePacer::next_frame(Clock::time_point now) {
  const Clock::duration p = period();
  if (!started_) {
    started_ = true;
    deadline_ = now + p;
    return deadline_;
  }
  deadline_ += p;
  // A frame a little late keeps the rhythm (the next one comes sooner); a stall restarts it.
  if (deadline_ + p < now) deadline_ = now;
  return deadline_;
}

float FramePacer::wait() {
  if (!started_) {
    // The first frame starts at once (nothing came before it to keep a rhythm with); the rhythm
    // counts from here.
    started_ = true;
    deadline_ = last_ = Clock::now();
    return 1.0f / static_cast<float>(fps_);
  }
#ifdef __EMSCRIPTEN__
  // In a page the browser's animation frames pace the loop; a sleep here would only spin.
  next_frame(Clock::now());
#else
  std::this_thread::sleep_until(next_frame(Clock::now()));
#endif
  const Clock::time_point now = Clock::now();
  const float dt = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  return dt;
}

}  // namespace engine
