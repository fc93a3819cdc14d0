#include "engine/audio/audio_device.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "engine/audio/headless_audio_backend.h"
#ifdef __EMSCRIPTEN__
#include "engine/audio/openal_audio_backend.h"
#else
#include "engine/audio/mixer_audio_backend.h"
#endif
#include "engine/audio/sound_synth.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// The sound card's backend: SDL2_mixer on the desktop, OpenAL (the page's Web Audio) in a browser.
#ifdef __EMSCRIPTEN__
using CardBackend = OpenAlAudioBackend;
#else
using CardBackend = MixerAudioBackend;
#endif

/// Whether SDL_AUDIODRIVER=dummy keeps these options headless (said in one log line).
bool dummy_refused(const AudioOptions& options) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || std::strcmp(driver, "dummy") != 0 || options.allow_dummy_driver) return false;
  log().warning("Sound: SDL_AUDIODRIVER=dummy, playing silently (headless)");
  return true;
}

}  // namespace

/// What a background open gave: the mixer, or why there is none.
struct AudioDevice::Opened {
  std::unique_ptr<CardBackend> mixer;
  std::string error;
};

/// A background open: its thread and its result, until taken.
struct AudioDevice::Opening {
  std::thread thread;
  std::future<Opened> result;
  bool taken = false;
};

AudioDevice::AudioDevice() : backend_(std::make_unique<HeadlessAudioBackend>()) {}

AudioDevice::~AudioDevice() {
  if (opening_ && opening_->thread.joinable()) opening_->thread.join();
}

bool AudioDevice::open(const AudioOptions& options) {
  settle();
  if (!headless_) return true;
  if (dummy_refused(options)) return false;
  Opened opened;
  opened.mixer = CardBackend::open(options.frequency, options.voices_per_source, opened.error);
  const bool ok = opened.mixer != nullptr;
  take(std::move(opened));
  return ok;
}

void AudioDevice::open_later(const AudioOptions& options) {
  if (!headless_ || wanted_ || opening_) return;
  if (dummy_refused(options)) return;
  wanted_ = options;
}

void AudioDevice::open_in_background() {
  if (!wanted_) return;
  const AudioOptions options = *wanted_;
  wanted_.reset();
  opening_ = std::make_unique<Opening>();
  std::promise<Opened> promise;
  opening_->result = promise.get_future();
  auto open_card = [options, promise = std::move(promise)]() mutable {
    Opened opened;
    bool audio_left_up = false;
    try {
      opened.mixer = CardBackend::open(options.frequency, options.voices_per_source, opened.error,
                                       &audio_left_up);
    } catch (const std::exception& e) {
      opened.error = e.what();
    }
    promise.set_value(std::move(opened));
    // Nobody waits for this but the end of the run: ALSA's device watcher takes up to 0.1 s to
    // stop.
    if (audio_left_up) CardBackend::shut_audio_system();
    CardBackend::end_thread();
  };
#ifdef __EMSCRIPTEN__
  open_card();  // a page's threads need headers a plain static host does not send
#else
  opening_->thread = std::thread(std::move(open_card));
#endif
}

void AudioDevice::poll() {
  backend_->pump();
  if (!opening_ || opening_->taken) return;
  if (opening_->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  opening_->taken = true;
  take(opening_->result.get());
}

void AudioDevice::settle() {
  if (wanted_) {
    // A sound before the background open was started: open the card now, on this thread.
    const AudioOptions options = *wanted_;
    wanted_.reset();
    open(options);
    return;
  }
  if (!opening_ || opening_->taken) return;
  opening_->taken = true;
  take(opening_->result.get());
}

void AudioDevice::take(Opened opened) {
  if (!opened.mixer) {
    log().warning("Sound: cannot open an audio device (" + opened.error +
                  "), playing silently (headless)");
    return;
  }
  replace(std::move(opened.mixer));
  headless_ = false;
  // With a card to play them, the effects are made on spare cores before they are first needed.
  prepare_synthesized_sounds();
}

void AudioDevice::replace(std::unique_ptr<AudioBackend> backend) {
  // The old backend goes first: SDL_mixer is closed before anything new could open it.
  backend_.reset();
  backend_ = std::move(backend);
  backend_->set_volumes(effects_volume_, music_volume_);
  if (!music_.empty()) backend_->mixer().play_music(music_, 0.3f);
  ++generation_;
}

bool AudioDevice::play_music(std::string_view name, float fade, double now) {
  if (!backend_->play_music(name, fade, now)) return false;
  music_ = std::string(name);
  return true;
}

bool AudioDevice::play_stinger(std::string_view name, double now) {
  return backend_->play_stinger(name, now);
}

void AudioDevice::set_volumes(float effects, float music) {
  effects_volume_ = effects;
  music_volume_ = music;
  backend_->set_volumes(effects, music);
}

HeadlessAudioBackend* AudioDevice::start_capture(bool keep_frames) {
  if (!headless_) return nullptr;
  auto capture = std::make_unique<HeadlessAudioBackend>();
  HeadlessAudioBackend* out = capture.get();
  capture->start_capture(keep_frames);
  replace(std::move(capture));
  capturing_ = true;
  return out;
}

void AudioDevice::use_headless() {
  wanted_.reset();
  if (opening_) {
    settle();
    if (opening_->thread.joinable()) opening_->thread.join();
    opening_.reset();
  }
  if (headless_ && !capturing_) return;
  replace(std::make_unique<HeadlessAudioBackend>());
  headless_ = true;
  capturing_ = false;
}

AudioDevice& audio_device() {
  static AudioDevice device;
  return device;
}

}  // namespace engine
