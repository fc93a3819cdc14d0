#pragma once
// The SDL2_mixer backend: the sound card plays the game's own mix (`AudioMixer`), which SDL2_mixer
// pulls through its music hook on SDL's audio thread; SDL2_mixer's own channels are not used.
// SDL headers stay in the source file.

#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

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

  std::string_view name() const override { return "SDL2_mixer"; }

  /// The name of the SDL audio driver in use ("pulseaudio", "alsa", "dummy").
  const std::string& driver() const { return driver_; }
  /// Channels of the opened device (the mix is stereo; other counts are made from it).
  int device_channels() const { return channels_; }

 private:
  MixerAudioBackend(int rate, int channels, int voices_per_source)
      : AudioBackend(rate, voices_per_source), channels_(channels) {}
  static void pull(void* self, unsigned char* stream, int bytes);

  int channels_;
  std::string driver_;
  std::unique_ptr<std::int16_t[]> stereo_;  // the audio thread's buffer for other channel counts
  int stereo_frames_ = 0;
};

}  // namespace engine
