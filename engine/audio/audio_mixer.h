#pragma once
// The game's own mix, the same behind every backend: one-shot voices grouped by source (the
// effects bus) and music (the music bus: a theme, crossfaded when it changes, and stingers over
// it), summed with headroom and through a look-ahead limiter, so the output never clips. A sound
// card's thread pulls frames with `mix`; the headless backend moves it on with game time.
// Thread-safe: the main thread changes it while an output thread mixes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class MusicStream;

/// What the output has been so far (for tests, captures and diagnostics).
struct MixStats {
  /// Frames mixed (or skipped, when nothing is rendered).
  std::int64_t frames = 0;
  /// Frames actually rendered.
  std::int64_t rendered = 0;
  /// Loudest output sample, of 1 (full scale).
  float peak = 0;
  /// Loudest sample of the sum before the limiter, of 1: above the ceiling the limiter worked.
  float peak_before_limiter = 0;
};

/// Mixes effects and music into interleaved stereo 16-bit frames.
class AudioMixer {
 public:
  /// The limiter's ceiling: −1.5 dBFS, under the −1 dBFS the mix promises.
  static constexpr float kCeiling = 0.8414f;
  /// Gain of the effects bus at full volume (the headroom the effects leave).
  static constexpr float kEffectsBus = 0.7f;
  /// Gain of the music bus at full volume.
  static constexpr float kMusicBus = 0.55f;
  /// Music level while a jingle plays over it (about −9 dB).
  static constexpr float kDuckGain = 0.35f;
  /// Theme level while a stinger plays over it.
  static constexpr float kStingerDuckGain = 0.25f;

  /// A mixer at `rate` frames per second whose sources play up to `voices_per_source` one-shots
  /// at once (the oldest gives way to a new one).
  AudioMixer(int rate, int voices_per_source);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// Output frames per second.
  int rate() const { return rate_; }
  /// Whether what is played will be rendered (the default). A mixer that only skips (headless)
  /// is told not to: then playing a clip never makes or decodes its samples.
  void set_rendering(bool rendering);

  // Effects.
  /// Makes a new source and returns its handle (> 0).
  int create_source();
  /// Ends a source and what plays on it.
  void destroy_source(int source);
  /// Plays `clip` once on `source` at `volume` (0 to 1). False for an unknown source.
  bool play(int source, AudioClipRef clip, float volume);
  /// One-shots still playing on `source`.
  int voice_count(int source);
  /// Stops what plays on `source`.
  void stop(int source);

  // Music.
  /// Crossfades over `fade` seconds from the theme playing to the theme `name` ("" for
  /// silence). Asking for the theme already playing changes nothing. False for an unknown name.
  bool play_music(std::string_view name, float fade);
  /// The theme asked for last ("" for none).
  std::string music() const;
  /// Plays the stinger `name` once over the music, which gives way to it meanwhile. False for an
  /// unknown name.
  bool play_stinger(std::string_view name);
  /// Whether a stinger is still playing.
  bool stinger_playing() const;
  /// The stinger started last ("" before any).
  std::string last_stinger() const;
  /// Themes and stingers held, playing or fading out. A track that was already fading when a
  /// newer one cut in gives way at once, so this stays small even while nothing pulls the mix
  /// (a browser that has not started its sound yet, a card that stalls).
  std::size_t tracks() const;
  /// Lowers the music for `seconds` (a jingle plays over it), coming back smoothly after.
  void duck_music(float seconds);
  /// Volumes of the effects and the music buses, 0 to 1; changes glide over a few milliseconds.
  void set_volumes(float effects, float music);

  // Output.
  /// Mixes the next `frames` frames into `out` (interleaved left, right). The output's thread.
  void mix(std::int16_t* out, int frames);
  /// Moves on by `frames` without rendering anything: what would have ended by then has ended.
  void skip(std::int64_t frames);
  /// Frames mixed or skipped so far.
  std::int64_t clock() const;
  /// The output so far.
  MixStats stats() const;

 private:
  struct Voice;
  struct Track;
  struct Limiter;

  void advance(std::int64_t frames);  // fades and ends by the clock, without sound
  void render(float* out, int frames);
  void retire();

  const int rate_;
  const int voices_per_source_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<bool> sources_;  // source i + 1 in use
  std::vector<Track> themes_;  // the current theme last; the others fade out
  std::vector<Track> stingers_;
  std::string music_, last_stinger_;
  std::unique_ptr<Limiter> limiter_;
  std::vector<float> scratch_, bus_, jingle_duck_, theme_duck_;  // one block each
  std::int64_t clock_ = 0;
  bool rendering_ = true;
  std::int64_t duck_until_ = 0;
  float duck_ = 1, stinger_duck_ = 1;
  float effects_volume_ = 1, music_volume_ = 1;  // targets
  float effects_gain_ = 1, music_gain_ = 1;      // where the glides are
  MixStats stats_;
};

}  // namespace engine
