/*
 * Plays clips through SDL2_mixer functions looked up at run time, giving each source a fixed block
 * of channels. Opening loads the library, starts SDL's audio system, then opens the device, and
 * the destructor undoes the last two in reverse. Playing checks the source number, fetches or
 * decodes the clip's chunk from a cache, picks a channel of the source's block and starts it. Slot
 * i, source i + 1 and channel group i + 1 are the same thing, so the methods convert between them
 * by arithmetic alone.
 */
#include "engine/audio/mixer_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace engine {

namespace {

// SDL2_mixer is loaded when a sound card is first opened rather than with the program: it brings
// some fifteen libraries of its own (synthesisers, codecs, sound server clients) that would
// otherwise be mapped and linked before main on every start, headless ones included.
struct Mixer {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_GroupChannels) GroupChannels = nullptr;
  decltype(&Mix_GroupAvailable) GroupAvailable = nullptr;
  decltype(&Mix_GroupOldest) GroupOldest = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_HaltGroup) HaltGroup = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  std::string error;  // why the library could not be loaded ("" when it was)
};

constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Records only the first missing name: once error holds text, later failures leave it alone.
template <typename F>
bool find_symbol(void* library, const char* name, F& out, std::string& error) {
  out = reinterpret_cast<F>(dlsym(library, name));
  if (!out && error.empty()) error = std::string(kMixerLibrary) + " has no " + name;
  return out != nullptr;
}

Mixer load_mixer() {
  Mixer m;
  // RTLD_NOW makes unresolved functions fail here, where the error can be reported, rather than at
  // a first call in mid-game.
  void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    m.error = std::string("cannot load SDL2_mixer: ") + (why ? why : kMixerLibrary);
    return m;
  }
  // Kept loaded for the rest of the process, like a linked library.
  bool ok = find_symbol(library, "Mix_OpenAudio", m.OpenAudio, m.error);
  // The lookup stands before `&& ok` so that it still runs after an earlier failure; the other way
  // round, short-circuiting would skip it.
  ok = find_symbol(library, "Mix_CloseAudio", m.CloseAudio, m.error) && ok;
  ok = find_symbol(library, "Mix_AllocateChannels", m.AllocateChannels, m.error) && ok;
  ok = find_symbol(library, "Mix_GroupChannels", m.GroupChannels, m.error) && ok;
  ok = find_symbol(library, "Mix_GroupAvailable", m.GroupAvailable, m.error) && ok;
  ok = find_symbol(library, "Mix_GroupOldest", m.GroupOldest, m.error) && ok;
  ok = find_symbol(library, "Mix_HaltChannel", m.HaltChannel, m.error) && ok;
  ok = find_symbol(library, "Mix_HaltGroup", m.HaltGroup, m.error) && ok;
  ok = find_symbol(library, "Mix_Volume", m.Volume, m.error) && ok;
  ok = find_symbol(library, "Mix_Playing", m.Playing, m.error) && ok;
  ok = find_symbol(library, "Mix_PlayChannelTimed", m.PlayChannelTimed, m.error) && ok;
  ok = find_symbol(library, "Mix_LoadWAV_RW", m.LoadWAV_RW, m.error) && ok;
  ok = find_symbol(library, "Mix_FreeChunk", m.FreeChunk, m.error) && ok;
  if (!ok) m.OpenAudio = nullptr;  // unusable: opening fails with the error
  return m;
}

/// The mixer's functions; loaded on the first call (from any thread).
const Mixer& mix() {
  // Initialising a local static is thread-safe: one thread loads while others wait. A failed load
  // is kept too, so later opens give the same error without trying again.
  static const Mixer m = load_mixer();
  return m;
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(int frequency, int voices_per_source,
                                                           std::string& error,
                                                           bool* audio_left_up) {
  if (audio_left_up) *audio_left_up = false;
  // OpenAudio stands for the whole table, because load_mixer clears it when any function is
  // missing.
  if (!mix().OpenAudio) {
    error = mix().error;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Two channels is stereo. The buffer of 1024 sample frames lasts about 23 ms at 44100 Hz, which
  // bounds how soon a new sound can be heard.
  if (mix().OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = SDL_GetError();
    if (audio_left_up)
      *audio_left_up = true;
    else
      shut_audio_system();
    return nullptr;
  }
  mix().AllocateChannels(0);  // channels come with the sources
  // A request for zero or fewer voices becomes one, so a source's channel block is never empty.
  // The private constructor rules out make_unique.
  std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend(std::max(1, voices_per_source)));
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->driver_ = driver ? driver : "";
  return backend;
}

// SDL counts starts per subsystem, so this cancels one successful SDL_InitSubSystem and must be
// called once for it.
void MixerAudioBackend::shut_audio_system() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::end_thread() {
  SDL_TLSCleanup();
}

// Order matters: channels stop before their chunks are freed, and chunks are freed while the mixer
// is still open.
MixerAudioBackend::~MixerAudioBackend() {
  mix().HaltChannel(-1);
  for (auto& [key, cached] : chunks_) mix().FreeChunk(cached.chunk);
  chunks_.clear();
  mix().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Reuses the lowest free slot before growing. With 8 voices and two slots in use, the next source
// is 3: slot 2, 24 channels in all, its own being 16 to 23.
int MixerAudioBackend::create_source() {
  auto free_slot = std::find(slots_.begin(), slots_.end(), false);
  // Taken before push_back, which invalidates the iterator. With no free slot it equals the old
  // size, the index of the slot about to be added.
  std::size_t slot = static_cast<std::size_t>(free_slot - slots_.begin());
  if (free_slot == slots_.end()) {
    slots_.push_back(false);
    mix().AllocateChannels(static_cast<int>(slots_.size()) * voices_);
  }
  slots_[slot] = true;
  const int source = static_cast<int>(slot) + 1;
  const int first = first_channel(source);
  mix().GroupChannels(first, first + voices_ - 1, source);
  for (int ch = first; ch < first + voices_; ++ch) mix().Volume(ch, MIX_MAX_VOLUME);
  return source;
}

// The channels stay allocated and grouped for the next source that takes the slot; slots_ never
// shrinks, so other sources keep their channel numbers.
void MixerAudioBackend::destroy_source(int source) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return;
  mix().HaltGroup(source);
  slots_[slot] = false;
}

// The cache owns the returned chunk. Null means the clip could not be decoded; failures are not
// cached, so the next play tries again.
Mix_Chunk* MixerAudioBackend::chunk_for(const AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) {
    if (auto alive = it->second.clip.lock(); alive && alive.get() == &clip) return it->second.chunk;
    mix().FreeChunk(it->second.chunk);  // a clip that died, its address now reused
    chunks_.erase(it);
  }
  // Runs only on a cache miss, so replaying a cached clip doesn't pay for the walk.
  drop_stale_chunks();
  const auto& bytes = clip.wav_bytes();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes the loader close rw whether or not decoding succeeds, so no path here has to free
  // it.
  Mix_Chunk* chunk = rw ? mix().LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    log().error("Cannot decode sound '" + clip.name() + "': " + SDL_GetError());
    return nullptr;
  }
  chunks_[&clip] = CachedChunk{clip.weak_from_this(), chunk};
  return chunk;
}

void MixerAudioBackend::drop_stale_chunks() {
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.expired()) {
      mix().FreeChunk(it->second.chunk);  // halts it if it still plays: nobody holds its clip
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
  int channel = mix().GroupAvailable(source);
  if (channel < 0) channel = mix().GroupOldest(source);  // every voice busy: the oldest gives way
  // Mixing runs on another thread, so the voices may all end between the two queries and leave no
  // oldest one; the first channel is then free.
  if (channel < 0) channel = first_channel(source);
  // A channel keeps the volume of its last sound, so it is set before each start. Adding 0.5
  // rounds to nearest: 0.7 of 128 is 89.6, which becomes 90.
  mix().Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  // Zero loops plays the clip once and -1 sets no time limit. Starting on a busy channel cuts off
  // its old sound.
  if (mix().PlayChannelTimed(channel, chunk, 0, -1) < 0) {
    // Logged once per backend, so a failing device doesn't fill the log with a line per sound.
    if (!reported_play_error_) {
      reported_play_error_ = true;
      log().error("Cannot play sound '" + clip.name() + "': " + SDL_GetError());
    }
    return false;
  }
  return true;
}

// Asks the mixer what is playing in real time, so game time plays no part and a paused game
// doesn't hold the count.
int MixerAudioBackend::voice_count(int source, double /*now*/) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return 0;
  int n = 0;
  const int first = first_channel(source);
  for (int ch = first; ch < first + voices_; ++ch) n += mix().Playing(ch) ? 1 : 0;
  return n;
}

// Unlike destroy_source, this keeps the slot, so the source can play again at once.
void MixerAudioBackend::stop(int source) {
  const std::size_t slot = static_cast<std::size_t>(source - 1);
  if (source < 1 || slot >= slots_.size() || !slots_[slot]) return;
  mix().HaltGroup(source);
}

}  // namespace engine
