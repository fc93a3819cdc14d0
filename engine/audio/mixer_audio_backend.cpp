#include "engine/audio/mixer_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/sdl_library.h"

namespace engine {

namespace {

// SDL2_mixer is loaded when a sound card is first opened rather than with the program: it brings
// some fifteen libraries of its own (synthesisers, codecs, sound server clients) that would
// otherwise be mapped and linked before main on every start, headless ones included.
struct Mixer {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_HookMusic) HookMusic = nullptr;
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
  void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    m.error = std::string("cannot load SDL2_mixer: ") + (why ? why : kMixerLibrary);
    return m;
  }
  // Kept loaded for the rest of the process, like a linked library.
  bool ok = find_symbol(library, "Mix_OpenAudio", m.OpenAudio, m.error);
  ok = find_symbol(library, "Mix_CloseAudio", m.CloseAudio, m.error) && ok;
  ok = find_symbol(library, "Mix_AllocateChannels", m.AllocateChannels, m.error) && ok;
  ok = find_symbol(library, "Mix_QuerySpec", m.QuerySpec, m.error) && ok;
  ok = find_symbol(library, "Mix_HookMusic", m.HookMusic, m.error) && ok;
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
  if (!sdl_library().error.empty()) {
    error = sdl_library().error;
    return nullptr;
  }
  if (!mix().OpenAudio) {
    error = mix().error;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (mix().OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = SDL_GetError();
    if (audio_left_up)
      *audio_left_up = true;
    else
      shut_audio_system();
    return nullptr;
  }
  mix().AllocateChannels(0);  // the game mixes its sounds itself
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!mix().QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels < 1) {
    error = "the audio device does not take 16-bit samples";
    mix().CloseAudio();
    if (audio_left_up)
      *audio_left_up = true;
    else
      shut_audio_system();
    return nullptr;
  }
  std::unique_ptr<MixerAudioBackend> backend(
      new MixerAudioBackend(rate, channels, std::max(1, voices_per_source)));
  const char* driver = SDL_GetCurrentAudioDriver();
  backend->driver_ = driver ? driver : "";
  if (channels != 2) {
    backend->stereo_frames_ = 4096;
    backend->stereo_.reset(new std::int16_t[2 * 4096]);
  }
  mix().HookMusic(&MixerAudioBackend::pull, backend.get());
  return backend;
}

void MixerAudioBackend::pull(void* self, unsigned char* stream, int bytes) {
  auto& backend = *static_cast<MixerAudioBackend*>(self);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int channels = backend.channels_;
  int frames = bytes / (2 * channels);
  if (channels == 2) {
    backend.mixer().mix(out, frames);
    return;
  }
  // Another channel count: the stereo mix goes to the first two (or is averaged into one), the
  // others stay silent.
  while (frames > 0) {
    const int n = std::min(frames, backend.stereo_frames_);
    std::int16_t* st = backend.stereo_.get();
    backend.mixer().mix(st, n);
    for (int i = 0; i < n; ++i) {
      std::int16_t* frame = out + static_cast<std::ptrdiff_t>(i) * channels;
      if (channels == 1) {
        frame[0] = static_cast<std::int16_t>((st[2 * i] + st[2 * i + 1]) / 2);
      } else {
        frame[0] = st[2 * i];
        frame[1] = st[2 * i + 1];
        for (int c = 2; c < channels; ++c) frame[c] = 0;
      }
    }
    out += static_cast<std::ptrdiff_t>(n) * channels;
    frames -= n;
  }
}

// SDL counts starts per subsystem, so this cancels one successful SDL_InitSubSystem and must be
// called once for it.
void MixerAudioBackend::shut_audio_system() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::end_thread() {
  SDL_TLSCleanup();
}

MixerAudioBackend::~MixerAudioBackend() {
  mix().HookMusic(nullptr, nullptr);  // after this the audio thread no longer reads the mix
  mix().CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine
