#pragma once
// The SDL2_mixer backend. Each source owns a group of mixer channels; a one-shot takes a free
// channel of its group (or the oldest one when all are busy), so one-shots on a source overlap.
// SDL headers stay in the source file.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

/// Plays through SDL2_mixer. Construct with `open`; the destructor closes the device.
class MixerAudioBackend : public AudioBackend {
 public:
  /// Opens the audio device; null with `error` set when it cannot. With `audio_left_up` given,
  /// a device that fails to open leaves SDL's audio system up (the flag says so) for the caller
  /// to shut with `shut_audio_system`: some drivers take up to a tenth of a second to shut, which
  /// a caller on another thread need not wait for.
  static std::unique_ptr<MixerAudioBackend> open(int frequency, int voices_per_source,
                                                 std::string& error, bool* audio_left_up = nullptr);
  /// Shuts SDL's audio system after an `open` that left it up.
  static void shut_audio_system();
  /// Frees what SDL keeps for the calling thread (its error text); a thread SDL did not start
  /// calls it before it ends.
  static void end_thread();
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  std::string_view name() const override { return "SDL2_mixer"; }
  int create_source() override;
  void destroy_source(int source) override;
  bool play_one_shot(int source, const AudioClip& clip, float volume, double now) override;
  int voice_count(int source, double now) override;
  void stop(int source) override;

  /// The name of the SDL audio driver in use ("pulseaudio", "alsa", "dummy").
  const std::string& driver() const { return driver_; }

 private:
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;  // tells a freed clip from a new one at the same address
    Mix_Chunk* chunk = nullptr;
  };
  explicit MixerAudioBackend(int voices_per_source) : voices_(voices_per_source) {}
  Mix_Chunk* chunk_for(const AudioClip& clip);
  void drop_stale_chunks();
  int first_channel(int source) const { return (source - 1) * voices_; }

  int voices_;
  std::vector<bool> slots_;  // slot i (source i + 1) in use
  std::unordered_map<const AudioClip*, CachedChunk> chunks_;
  std::string driver_;
  bool reported_play_error_ = false;
};

}  // namespace engine
