#pragma once
// The process-wide audio device: which backend the audio sources of every scene play through.
// It starts headless; the app opens the sound card once at start-up. SDL2_mixer is a process-wide
// library, so this is one object for the process rather than a service per scene.

#include <cstdint>
#include <memory>
#include <optional>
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
  /// Asks for the sound card without opening it yet: the first sound played opens it (see
  /// `settle`), or `open_in_background` does, whichever comes first. Call it from the thread
  /// that plays the sounds, once SDL's other systems are up (SDL starts one system at a time).
  void open_later(const AudioOptions& options = {});
  /// Starts opening the card asked for by `open_later` on a thread of its own; the device stays
  /// headless until `poll` or `settle` takes the result.
  void open_in_background();
  /// Takes the result of a background open if it is there, without waiting.
  void poll();
  /// Makes sure a sound played now reaches the card asked for: opens it, or waits for the
  /// background open to give its result. Audio sources call it before every one-shot; once
  /// there is nothing left to open it costs a comparison.
  void settle();
  /// Closes the sound card and goes back to headless (a card asked for but not opened is not
  /// opened; a background open is waited for).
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
  struct Opening;
  struct Opened;
  void take(Opened opened);

  std::optional<AudioOptions> wanted_;  // asked for by open_later, not started yet
  std::unique_ptr<Opening> opening_;    // a background open, until use_headless
  std::unique_ptr<AudioBackend> backend_;
  std::uint64_t generation_ = 1;
  bool headless_ = true;
};

/// The process's audio device.
AudioDevice& audio_device();

}  // namespace engine
