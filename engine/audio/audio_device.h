#pragma once
// The process-wide audio device: which backend the audio sources of every scene play through.
// It starts headless; the app opens the sound card once at start-up. SDL2_mixer is a process-wide
// library, so this is one object for the process rather than a service per scene.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_backend.h"

namespace engine {

class HeadlessAudioBackend;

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
  /// Takes the result of a background open if it is there, without waiting, and lets the
  /// backend top its output up (call it once a frame).
  void poll();
  /// Makes sure a sound played now reaches the card asked for: opens it, or waits for the
  /// background open to give its result. Audio sources call it before every one-shot; once
  /// there is nothing left to open it costs a comparison.
  void settle();
  /// Closes the sound card (or ends a capture) and goes back to headless (a card asked for but
  /// not opened is not opened; a background open is waited for).
  void use_headless();
  /// Whether sound runs headless.
  bool headless() const { return headless_; }
  /// The backend in use.
  AudioBackend& backend() { return *backend_; }
  /// Name of the backend in use ("headless", "SDL2_mixer").
  std::string_view backend_name() const { return backend_->name(); }
  /// Changes whenever the backend is replaced; sources made on an older backend make new ones.
  std::uint64_t generation() const { return generation_; }

  // Music and levels, kept across a change of backend (a card that opens after the menu's
  // theme was asked for plays it).
  /// Crossfades to the theme `name` ("" for silence) over `fade` seconds; `now` is game time.
  /// False for a name the synthesiser does not know.
  bool play_music(std::string_view name, float fade, double now);
  /// The theme asked for last ("" for none).
  const std::string& music() const { return music_; }
  /// Plays the stinger `name` once over the music.
  bool play_stinger(std::string_view name, double now);
  /// Whether a stinger is still playing at game time `now`.
  bool stinger_playing(double now) { return backend_->stinger_playing(now); }
  /// Lowers the music for `seconds` from game time `now` (a jingle plays over it).
  void duck_music(float seconds, double now) { backend_->duck_music(seconds, now); }
  /// Volumes of the effects and of the music, 0 to 1.
  void set_volumes(float effects, float music);
  /// The effects volume set last.
  float effects_volume() const { return effects_volume_; }
  /// The music volume set last.
  float music_volume() const { return music_volume_; }

  /// Replaces the headless backend with one that renders its mix as game time goes (keeping the
  /// frames when `keep_frames`), for tests and tools that measure what would be heard. Null
  /// while a sound card is open. `use_headless` ends the capture.
  HeadlessAudioBackend* start_capture(bool keep_frames);

 private:
  struct Opening;
  struct Opened;
  void take(Opened opened);
  void replace(std::unique_ptr<AudioBackend> backend);

  std::optional<AudioOptions> wanted_;  // asked for by open_later, not started yet
  std::unique_ptr<Opening> opening_;    // a background open, until use_headless
  std::unique_ptr<AudioBackend> backend_;
  std::uint64_t generation_ = 1;
  bool headless_ = true;
  bool capturing_ = false;
  std::string music_;
  float effects_volume_ = 1, music_volume_ = 1;
};

/// The process's audio device.
AudioDevice& audio_device();

}  // namespace engine
