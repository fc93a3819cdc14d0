#pragma once
// The backend of tests and headless runs: nothing is heard, and the mix follows game time, so
// "is playing" answers as it would with a sound card. Normally it renders nothing (a headless run
// makes no sound); a capture renders every frame up to the present game time, for tests and
// tools that measure or keep what a player would have heard.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

/// Follows game time; renders only while capturing.
class HeadlessAudioBackend : public AudioBackend {
 public:
  /// A headless mix at `rate` frames per second.
  explicit HeadlessAudioBackend(int rate = 44100, int voices_per_source = 8)
      : AudioBackend(rate, voices_per_source) {
    mixer().set_rendering(false);
  }

  std::string_view name() const override { return "headless"; }

  /// Renders the mix from now on (keeping its frames when `keep_frames`), instead of skipping it.
  void start_capture(bool keep_frames);
  /// Whether the mix is rendered.
  bool capturing() const { return capturing_; }
  /// The frames kept since `start_capture(true)`: interleaved stereo 16-bit.
  const std::vector<std::int16_t>& captured() const { return captured_; }
  /// Brings the mix up to game time `now` (a test's last look at it).
  void catch_up(double now) { follow(now); }

 protected:
  void follow(double now) override;

 private:
  double last_ = 0;  // game time the mix has reached
  bool started_ = false;
  bool capturing_ = false, keep_ = false;
  std::vector<std::int16_t> captured_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace engine
