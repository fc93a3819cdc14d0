#include "engine/audio/mixer_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(int frequency, int voices_per_source,
                                                           std::string& error,
                                                           bool* audio_left_up) {
  if (audio_left_up) *audio_left_up = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    if (audio_left_up)
      *audio_left_up = true;
    else
      shut_audio_system();
    return nullptr;
  }
  Mix_AllocateChannels(0);  // channels come with the sources
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend(std::max(1, voices_per_source)));
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->driver_ = driver ? driver : "";
  return backend;
}

void MixerAudioBackend::shut_audio_system() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerAudioBackend::~MixerAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& [key, cached] : chunks_) Mix_FreeChunk(cached.chunk);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudioBackend::create_source() {
  auto free_slot = std::find(slots_.begin(), slots_.end(), false);
  std::size_t slot = static_cast<std::size_t>(free_slot - slots_.begin());
  if (free_slot == slots_.end()) {
    slots_.push_back(false);
    Mix_AllocateChannels(static_cast<int>(slots_.size()) * voices_);
  }
  slots_[slot] = true;
  const int source = static_cast<int>(slot) + 1;
  const int first = first_channel(source);
  Mix_GroupChannels(first, first + voices_ - 1, source);
  for (int ch = first; ch < first + voices_; ++ch) Mix_Volume(ch, MIX_MAX_VOLUME);
  return source;
}

void MixerAudioBackend::destroy_source(int source) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return;
  Mix_HaltGroup(source);
  slots_[slot] = false;
}

Mix_Chunk* MixerAudioBackend::chunk_for(const AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) {
    if (auto alive = it->second.clip.lock(); alive && alive.get() == &clip) return it->second.chunk;
    Mix_FreeChunk(it->second.chunk);  // a clip that died, its address now reused
    chunks_.erase(it);
  }
  drop_stale_chunks();
  const auto& bytes = clip.wav_bytes();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    log().error("Cannot decode sound '" + clip.name() + "': " + Mix_GetError());
    return nullptr;
  }
  chunks_[&clip] = CachedChunk{clip.weak_from_this(), chunk};
  return chunk;
}

void MixerAudioBackend::drop_stale_chunks() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.expired()) {
      Mix_FreeChunk(it->second.chunk);  // halts it if it still plays: nobody holds its clip
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

bool MixerAudioBackend::play_one_shot(int source, const AudioClip& clip, float volume,
                                      double /*now*/) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return false;
  Mix_Chunk* chunk = chunk_for(clip);
  if (!chunk) return false;
  int channel = Mix_GroupAvailable(source);
  if (channel < 0) channel = Mix_GroupOldest(source);  // every voice busy: the oldest gives way
  if (channel < 0) channel = first_channel(source);
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  if (Mix_PlayChannel(channel, chunk, 0) < 0) {
    if (!reported_play_error_) {
      reported_play_error_ = true;
      log().error("Cannot play sound '" + clip.name() + "': " + Mix_GetError());
    }
    return false;
  }
  return true;
}

int MixerAudioBackend::voice_count(int source, double /*now*/) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return 0;
  int n = 0;
  const int first = first_channel(source);
  for (int ch = first; ch < first + voices_; ++ch) n += Mix_Playing(ch) ? 1 : 0;
  return n;
}

void MixerAudioBackend::stop(int source) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return;
  Mix_HaltGroup(source);
}

}  // namespace engine
