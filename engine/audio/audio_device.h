#pragma once
// The process-wide audio device: which backend the audio sources of every scene play through.
// It starts headless; the app opens the sound card once at start-up. SDL2_mixer is a process-wide
// library, so this is one object for the process rather than a service per scene.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/audio_backend.h"

namespace engine {

/// Settings of the real device.
struct AudioOptions {
  /// Output sample rate.
  int frequency = 44100;
  /// Voices per source: how many one-shots one source can play at once.
  int voices_per_source = 8;
  /// Use SDL's dummy driver instead of falling back to headless (only tests of the mixer want it:
  /// the dummy driver plays in real time, which would make headless runs depend on the clock).
  bool allow_dummy_driver = false;
};

/// Owns the sound backend every audio source uses.
class AudioDevice {
 public:
  AudioDevice();
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Opens the sound card through SDL2_mixer. Without one (or with SDL_AUDIODRIVER=dummy) it
  /// writes one log line and stays headless; it never fails harder. True when the mixer is open.
  bool open(const AudioOptions& options = {});
  /// Closes the sound card and goes back to headless.
  void use_headless();
  /// Whether sound runs headless.
  bool headless() const { return headless_; }
  /// The backend in use.
  AudioBackend& backend() { return *backend_; }
  /// Name of the backend in use ("headless", "SDL2_mixer").
  std::string_view backend_name() const { return backend_->name(); }
  /// Changes whenever the backend is replaced; sources made on an older backend make new ones.
  std::uint64_t generation() const { return generation_; }

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::uint64_t generation_ = 1;
  bool headless_ = true;
};

/// The process's audio device.
AudioDevice& audio_device();

}  // namespace engine
