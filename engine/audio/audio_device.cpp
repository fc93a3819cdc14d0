#include "engine/audio/audio_device.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/audio/headless_audio_backend.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/core/log.h"

namespace engine {

AudioDevice::AudioDevice() : backend_(std::make_unique<HeadlessAudioBackend>()) {}

AudioDevice::~AudioDevice() = default;

bool AudioDevice::open(const AudioOptions& options) {
  if (!headless_) return true;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0 && !options.allow_dummy_driver) {
    log().warning("Sound: SDL_AUDIODRIVER=dummy, playing silently (headless)");
    return false;
  }
  std::string error;
  auto mixer = MixerAudioBackend::open(options.frequency, options.voices_per_source, error);
  if (!mixer) {
    log().warning("Sound: cannot open an audio device (" + error +
                  "), playing silently (headless)");
    return false;
  }
  backend_ = std::move(mixer);
  headless_ = false;
  ++generation_;
  return true;
}

void AudioDevice::use_headless() {
  if (headless_) return;
  // The old backend goes first: SDL_mixer is closed before anything new could open it.
  backend_.reset();
  backend_ = std::make_unique<HeadlessAudioBackend>();
  headless_ = true;
  ++generation_;
}

AudioDevice& audio_device() {
  static AudioDevice device;
  return device;
}

}  // namespace engine
