/*
 * Turns a component's play, count and stop calls into calls on the process's current backend,
 * through a source handle made on demand. The handle is stored with the device generation it was
 * made under; a mismatch means its backend has been replaced, so the number must not reach the new
 * one. Enabling makes the handle early and disabling gives it back.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

double AudioSource::now() const {
  return scene().time().time_precise();
}

int AudioSource::handle() const {
  AudioDevice& device = audio_device();
  if (handle_ == 0 || generation_ != device.generation()) {
    handle_ = device.backend().create_source();
    generation_ = device.generation();
  }
  return handle_;
}

void AudioSource::release() {
  AudioDevice& device = audio_device();
  // A handle from an older generation is only forgotten, since the same number may name another
  // component's source on the new backend.
  if (handle_ != 0 && generation_ == device.generation()) device.backend().destroy_source(handle_);
  handle_ = 0;
}

void AudioSource::on_enable() {
  handle();
}

void AudioSource::on_disable() {
  release();
}

bool AudioSource::play_one_shot(const AudioClipRef& clip, float volume_scale) {
  if (!is_active_and_enabled()) return false;
  if (!clip) {
    log().warning("Audio source on '" + game_object().name() + "': no clip to play");
    return false;
  }
  // Volume 0.5 with scale 3 gives 1.5, clamped to 1.
  const float v = mute ? 0.0f : std::clamp(volume * volume_scale, 0.0f, 1.0f);
  audio_device().settle();  // a card asked for but not open yet opens before this sound
  // settle() may have replaced the backend, so handle() runs after it and makes a source on the
  // new one.
  if (!audio_device().backend().play_one_shot(handle(), *clip, v, now())) return false;
  ++play_count_;
  last_clip_ = clip;
  return true;
}

int AudioSource::voice_count() const {
  // Nothing plays on a source that has no voices yet, or whose voices died with an older backend.
  if (!is_active_and_enabled() || handle_ == 0 || generation_ != audio_device().generation())
    return 0;
  return audio_device().backend().voice_count(handle_, now());
}

void AudioSource::stop() {
  if (handle_ != 0 && generation_ == audio_device().generation())
    audio_device().backend().stop(handle_);
}

}  // namespace engine
