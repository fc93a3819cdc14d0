#pragma once
// Where the game's mix goes. Every backend plays the same `AudioMixer` (effects, music, limiter);
// a backend only takes the mixed frames to an output. A sound card's thread pulls them with
// `mixer().mix(...)` at its own pace; a backend that follows game time instead (the headless
// one) moves the mix on in `follow(now)`, which runs before every request below.
//
// A new output (another sound library) needs: a constructor that opens it and makes the base with
// the output's rate, `name()`, a thread or callback that calls `mixer().mix` for each buffer the
// output wants (or, without one, `pump` topping the output up once a frame), and a destructor
// that stops that pulling before the base goes. SDL2_mixer's backend pulls on SDL's audio thread,
// OpenAL's (the browser's) in `pump`.

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_mixer.h"

namespace engine {

class AudioClip;

/// A sound backend: the SDL2_mixer one or the headless one.
class AudioBackend {
 public:
  /// A backend mixing at `rate` frames per second, `voices_per_source` one-shots per source.
  AudioBackend(int rate, int voices_per_source) : mixer_(rate, voices_per_source) {}
  virtual ~AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;

  /// Short name for log lines ("SDL2_mixer", "headless").
  virtual std::string_view name() const = 0;

  /// Makes a new source and returns its handle (> 0).
  int create_source() { return mixer_.create_source(); }
  /// Ends a source and the sounds playing on it.
  void destroy_source(int source) { mixer_.destroy_source(source); }
  /// Plays `clip` once on `source` at `volume` (0 to 1) over whatever already plays there.
  /// `now` is the game time in seconds. False when the sound could not be started.
  bool play_one_shot(int source, const AudioClip& clip, float volume, double now);
  /// Number of sounds playing on `source` at game time `now`.
  int voice_count(int source, double now) {
    follow(now);
    return mixer_.voice_count(source);
  }
  /// Stops every sound playing on `source`.
  void stop(int source) { mixer_.stop(source); }

  /// Crossfades to the theme `name` ("" for silence) over `fade` seconds.
  bool play_music(std::string_view name, float fade, double now) {
    follow(now);
    return mixer_.play_music(name, fade);
  }
  /// Plays the stinger `name` once over the music.
  bool play_stinger(std::string_view name, double now) {
    follow(now);
    return mixer_.play_stinger(name);
  }
  /// Whether a stinger still plays at game time `now`.
  bool stinger_playing(double now) {
    follow(now);
    return mixer_.stinger_playing();
  }
  /// Lowers the music for `seconds` from game time `now` (a jingle plays over it).
  void duck_music(float seconds, double now) {
    follow(now);
    mixer_.duck_music(seconds);
  }
  /// Volumes of the effects and the music, 0 to 1.
  void set_volumes(float effects, float music) { mixer_.set_volumes(effects, music); }

  /// The mix itself (its state, its statistics; an output thread's `mix`).
  AudioMixer& mixer() { return mixer_; }
  /// Called once a frame on the main thread (`AudioDevice::poll`): a backend without a thread of
  /// its own tops its output up here.
  virtual void pump() {}

 protected:
  /// Brings the mix up to game time `now`. A sound card's backend leaves it to its thread.
  virtual void follow(double /*now*/) {}

 private:
  AudioMixer mixer_;
};

}  // namespace engine
