#include "engine/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {

namespace {

std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

/// A clip's samples as OpenAL takes them: 8- or 16-bit PCM, mono or stereo. Wider samples and
/// floats (which OpenAL does not take) become 16 bits. False when the file holds no samples of
/// a kind it knows (the clip checked its file already, so this is not expected).
bool pcm_of(const AudioClip& clip, ALenum& format, std::vector<std::uint8_t>& out) {
  const std::vector<std::uint8_t>& b = clip.wav_bytes();
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
  std::uint16_t tag = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(&b[at + 4]);
    const std::size_t body = at + 8;
    const std::size_t end = std::min(b.size(), body + size);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && end - body >= 16) {
      tag = u16(&b[body]);
      if (tag == 0xFFFE && end - body >= 26) tag = u16(&b[body + 24]);
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      const int channels = clip.channels(), bits = clip.bits_per_sample();
      if (channels != 1 && channels != 2) return false;
      const bool stereo = channels == 2;
      if (bits == 8 || (bits == 16 && tag == 1)) {
        format = bits == 8 ? (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                           : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
        out.assign(b.begin() + static_cast<std::ptrdiff_t>(body),
                   b.begin() + static_cast<std::ptrdiff_t>(end));
        return true;
      }
      const std::size_t width = static_cast<std::size_t>(bits / 8);
      if (width == 0) return false;
      const std::size_t count = (end - body) / width;
      out.resize(count * 2);
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = &b[body + i * width];
        float v = 0;
        if (tag == 3 && bits == 32) {
          std::memcpy(&v, s, 4);
        } else if (bits == 24) {
          const std::uint32_t raw = static_cast<std::uint32_t>(s[0] | s[1] << 8 | s[2] << 16) << 8;
          v = static_cast<float>(static_cast<std::int32_t>(raw) >> 8) / 8388608.0f;
        } else if (bits == 32) {
          v = static_cast<float>(static_cast<std::int32_t>(u32(s))) / 2147483648.0f;
        } else {
          return false;
        }
        const auto q = static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        std::memcpy(&out[i * 2], &q, 2);
      }
      format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

}  // namespace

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
  return std::unique_ptr<OpenAlAudioBackend>(
      new OpenAlAudioBackend(device, context, std::max(1, voices_per_source)));
}

OpenAlAudioBackend::~OpenAlAudioBackend() {
  for (std::vector<Voice>& voices : sources_)
    for (Voice& v : voices) {
      alSourceStop(v.id);
      alDeleteSources(1, &v.id);
    }
  for (auto& [clip, cached] : buffers_) alDeleteBuffers(1, &cached.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

std::vector<OpenAlAudioBackend::Voice>* OpenAlAudioBackend::voices_of(int source) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= sources_.size() || sources_[slot].empty()) return nullptr;
  return &sources_[slot];
}

int OpenAlAudioBackend::create_source() {
  auto free_slot = std::find_if(sources_.begin(), sources_.end(),
                                [](const std::vector<Voice>& v) { return v.empty(); });
  if (free_slot == sources_.end()) free_slot = sources_.insert(sources_.end(), {});
  std::vector<Voice>& voices = *free_slot;
  voices.resize(static_cast<std::size_t>(voices_));
  for (Voice& v : voices) {
    alGenSources(1, &v.id);
    alSourcei(v.id, AL_SOURCE_RELATIVE, AL_TRUE);  // no positions: every sound plays as it is
  }
  return static_cast<int>(free_slot - sources_.begin()) + 1;
}

void OpenAlAudioBackend::destroy_source(int source) {
  std::vector<Voice>* voices = voices_of(source);
  if (!voices) return;
  for (Voice& v : *voices) {
    alSourceStop(v.id);
    alDeleteSources(1, &v.id);
  }
  voices->clear();
}

void OpenAlAudioBackend::drop_buffer(unsigned buffer) {
  // A buffer still attached to a source cannot be deleted: those voices let it go first.
  for (std::vector<Voice>& voices : sources_)
    for (Voice& v : voices) {
      ALint attached = 0;
      alGetSourcei(v.id, AL_BUFFER, &attached);
      if (static_cast<unsigned>(attached) != buffer) continue;
      alSourceStop(v.id);
      alSourcei(v.id, AL_BUFFER, 0);
    }
  alDeleteBuffers(1, &buffer);
}

unsigned OpenAlAudioBackend::buffer_for(const AudioClip& clip) {
  if (auto it = buffers_.find(&clip); it != buffers_.end()) {
    if (auto alive = it->second.clip.lock(); alive && alive.get() == &clip)
      return it->second.buffer;
    drop_buffer(it->second.buffer);  // a clip that died, its address now reused
    buffers_.erase(it);
  }
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      drop_buffer(it->second.buffer);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
  ALenum format = 0;
  std::vector<std::uint8_t> pcm;
  if (!pcm_of(clip, format, pcm)) {
    log().error("Cannot play sound '" + clip.name() + "': its samples are of a kind OpenAL lacks");
    return 0;
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size()), clip.sample_rate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    log().error("Cannot play sound '" + clip.name() + "': OpenAL refused its samples");
    return 0;
  }
  buffers_[&clip] = CachedBuffer{clip.weak_from_this(), buffer};
  return buffer;
}

bool OpenAlAudioBackend::play_one_shot(int source, const AudioClip& clip, float volume,
                                       double now) {
  std::vector<Voice>* voices = voices_of(source);
  if (!voices) return false;
  const unsigned buffer = buffer_for(clip);
  if (!buffer) return false;
  // A free voice, else the one that started first.
  Voice* pick = nullptr;
  for (Voice& v : *voices) {
    ALint state = 0;
    alGetSourcei(v.id, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      pick = &v;
      break;
    }
    if (!pick || v.started < pick->started) pick = &v;
  }
  alSourceStop(pick->id);
  alSourcei(pick->id, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(pick->id, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  alSourcePlay(pick->id);
  pick->started = now;
  if (alGetError() != AL_NO_ERROR) {
    if (!reported_play_error_) log().error("Cannot play sound '" + clip.name() + "' (OpenAL)");
    reported_play_error_ = true;
    return false;
  }
  return true;
}

int OpenAlAudioBackend::voice_count(int source, double /*now*/) {
  std::vector<Voice>* voices = voices_of(source);
  if (!voices) return 0;
  int playing = 0;
  for (Voice& v : *voices) {
    ALint state = 0;
    alGetSourcei(v.id, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++playing;
  }
  return playing;
}

void OpenAlAudioBackend::stop(int source) {
  if (std::vector<Voice>* voices = voices_of(source))
    for (Voice& v : *voices) alSourceStop(v.id);
}

}  // namespace engine
