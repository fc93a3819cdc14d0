#pragma once
// What the audio device needs from a sound backend. A source is a group of voices: one-shots on
// it overlap, each on a voice of its own.

#include <string_view>

namespace engine {

class AudioClip;

/// A sound backend: the SDL2_mixer one or the headless one.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  /// Short name for log lines ("SDL2_mixer", "headless").
  virtual std::string_view name() const = 0;
  /// Makes a new source and returns its handle (> 0).
  virtual int create_source() = 0;
  /// Ends a source and the sounds playing on it.
  virtual void destroy_source(int source) = 0;
  /// Plays `clip` once on `source` at `volume` (0 to 1) over whatever already plays there.
  /// `now` is the game time in seconds. False when the sound could not be started.
  virtual bool play_one_shot(int source, const AudioClip& clip, float volume, double now) = 0;
  /// Number of sounds playing on `source` at game time `now`.
  virtual int voice_count(int source, double now) = 0;
  /// Stops every sound playing on `source`.
  virtual void stop(int source) = 0;
};

}  // namespace engine
