#pragma once
// An audio source: a component that plays clips as one-shots. Several one-shots on one source
// overlap; none stops another.

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/scene/behaviour.h"

namespace engine {

/// Plays one-shot clips through the process's audio device. Its voices exist while it is active
/// and enabled; disabling it stops what it plays.
class AudioSource : public Behaviour {
 public:
  /// Volume of everything this source plays, 0 to 1.
  float volume = 1;
  /// A muted source plays (and reports playing) without being heard.
  bool mute = false;

  /// Plays `clip` once, over whatever this source already plays. False when the source is
  /// inactive or disabled, or there is no clip (logged).
  bool play_one_shot(const AudioClipRef& clip, float volume_scale = 1);
  /// Whether any sound is playing on this source.
  bool is_playing() const { return voice_count() > 0; }
  /// Number of sounds playing on this source now.
  int voice_count() const;
  /// Stops every sound on this source.
  void stop();

  /// Number of one-shots started so far (for diagnostics and tests).
  int play_count() const { return play_count_; }
  /// The clip started last, or null.
  const AudioClipRef& last_clip() const { return last_clip_; }

  void on_enable() override;
  void on_disable() override;

 private:
  // The backend handle, made again when the device has switched backends since.
  int handle() const;
  void release();
  double now() const;

  mutable int handle_ = 0;
  mutable std::uint64_t generation_ = 0;
  int play_count_ = 0;
  AudioClipRef last_clip_;
};

}  // namespace engine
