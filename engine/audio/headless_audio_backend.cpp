#include "engine/audio/headless_audio_backend.h"

#include <cmath>

namespace engine {

void HeadlessAudioBackend::start_capture(bool keep_frames) {
  capturing_ = true;
  keep_ = keep_frames;
  mixer().set_rendering(true);
  captured_.clear();
}

void HeadlessAudioBackend::follow(double now) {
  // Scenes each start their own clock at 0: a clock that goes back starts a new timeline here,
  // and so does the first request (a capture started mid-game begins then).
  if (!started_ || now < last_) {
    started_ = true;
    last_ = now;
    return;
  }
  const double rate = mixer().rate();
  const std::int64_t frames = std::llround(now * rate) - std::llround(last_ * rate);
  last_ = now;
  if (frames <= 0) return;
  if (!capturing_) {
    mixer().skip(frames);
    return;
  }
  std::int64_t left = frames;
  while (left > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(left, 4096));
    scratch_.resize(static_cast<std::size_t>(2 * n));
    mixer().mix(scratch_.data(), n);
    if (keep_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
    left -= n;
  }
}

}  // namespace engine
