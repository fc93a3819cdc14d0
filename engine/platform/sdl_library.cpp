// The table of SDL2's functions, filled by name from the library (the header's redirecting macros
// stay out of this file).
#define RR_SDL_LIBRARY_TABLE
#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

namespace engine {

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

SdlLibrary load_sdl() {
  SdlLibrary sdl;
  // Kept loaded for the rest of the process, like a linked library; bound lazily, as one.
  void* library = dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    sdl.error = std::string("cannot load SDL2: ") + (why ? why : kSdlLibrary);
    return sdl;
  }
#define RR_SDL_FIND(name)                                                 \
  sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name)); \
  if (!sdl.name && sdl.error.empty()) sdl.error = std::string(kSdlLibrary) + " has no " #name;
  RR_SDL_FUNCTIONS(RR_SDL_FIND)
#undef RR_SDL_FIND
  if (!sdl.error.empty()) {
    const std::string error = sdl.error;
    sdl = SdlLibrary{};  // unusable: every function null
    sdl.error = error;
  }
  return sdl;
}

}  // namespace

const SdlLibrary& sdl_library() {
  static const SdlLibrary sdl = load_sdl();
  return sdl;
}

}  // namespace engine
