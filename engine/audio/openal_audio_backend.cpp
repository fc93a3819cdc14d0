/*
 * Plays the game's mix through one OpenAL source fed from a fixed set of buffers. `open` fills and
 * queues them all before it starts the source; after that `pump` takes back the ones already
 * played and sends them through the same `fill`. Playback lasts only as long as the queue, so
 * `pump` has to be called regularly.
 */
#include "engine/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::open(int frequency, int voices_per_source,
                                                             std::string& error,
                                                             bool* audio_left_up) {
  if (audio_left_up) *audio_left_up = false;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no OpenAL device (this browser has no Web Audio)";
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FREQUENCY, frequency, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    error = "cannot make an OpenAL context";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // The backend owns the device and context from here on, so a later failure needs no cleanup of
  // its own.
  std::unique_ptr<OpenAlAudioBackend> backend(
      new OpenAlAudioBackend(device, context, frequency, std::max(1, voices_per_source)));
  alGenSources(1, &backend->source_);
  alSourcei(backend->source_, AL_SOURCE_RELATIVE, AL_TRUE);  // no positions: the mix as it is
  alGenBuffers(kBuffers, backend->buffers_);
  for (unsigned buffer : backend->buffers_) backend->fill(buffer);
  alSourcePlay(backend->source_);
  if (alGetError() != AL_NO_ERROR) {
    error = "OpenAL cannot stream the mix";
    return nullptr;  // the destructor lets the device go
  }
  return backend;
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
  if (source_) {
    alSourceStop(source_);
    // Empties the queue, which OpenAL allows only on a stopped source; a buffer still attached
    // cannot be deleted.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
  alDeleteBuffers(kBuffers, buffers_);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

void OpenAlAudioBackend::fill(unsigned buffer) {
  mixer().mix(scratch_.data(), kBufferFrames);
  // 1024 stereo frames are 2048 samples of 2 bytes, so 4096 bytes.
  alBufferData(buffer, AL_FORMAT_STEREO16, scratch_.data(),
               static_cast<ALsizei>(scratch_.size() * sizeof(std::int16_t)), rate_);
  alSourceQueueBuffers(source_, 1, &buffer);
}

void OpenAlAudioBackend::pump() {
  ALint played = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &played);
  // With 2 of 5 buffers played, both are refilled and queued behind the 3 still waiting, which
  // keeps the sound in order.
  for (; played > 0; --played) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    fill(buffer);
  }
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(source_);  // it ran dry (a long frame): go on
}

}  // namespace engine
