#pragma once
// SDL2 opened when a window or the sound card first needs it, not linked: a headless run then
// never loads it nor the forty-odd libraries it brings (X11, Wayland, PulseAudio, ...), which
// cost a few milliseconds of every start. Include it after <SDL2/SDL.h> in the files that call
// SDL: the SDL functions they name are then read from the library, and the rest of the file
// stays as it was.

#include <SDL2/SDL.h>

#include <string>

namespace engine {

// clang-format off
#define RR_SDL_FUNCTIONS(X) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_GL_CreateContext) \
  X(SDL_GL_DeleteContext) \
  X(SDL_GL_GetAttribute) \
  X(SDL_GL_GetDrawableSize) \
  X(SDL_GL_MakeCurrent) \
  X(SDL_GL_SetAttribute) \
  X(SDL_GL_SetSwapInterval) \
  X(SDL_GL_SwapWindow) \
  X(SDL_GameControllerClose) \
  X(SDL_GameControllerGetJoystick) \
  X(SDL_GameControllerOpen) \
  X(SDL_GetCurrentAudioDriver) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetError) \
  X(SDL_GetWindowID) \
  X(SDL_GetWindowSize) \
  X(SDL_InitSubSystem) \
  X(SDL_JoystickInstanceID) \
  X(SDL_PollEvent) \
  X(SDL_PushEvent) \
  X(SDL_Quit) \
  X(SDL_QuitSubSystem) \
  X(SDL_SetHint) \
  X(SDL_SetMainReady) \
  X(SDL_SetWindowSize) \
  X(SDL_ShowSimpleMessageBox) \
  X(SDL_StartTextInput) \
  X(SDL_StopTextInput) \
  X(SDL_TLSCleanup)
// clang-format on

/// SDL2's functions, read from the library the first time this is called (from any thread).
/// `error` says why the library could not be used ("" when it could); then every function is
/// null, and nothing may be called.
struct SdlLibrary {
#define RR_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  RR_SDL_FUNCTIONS(RR_SDL_MEMBER)
#undef RR_SDL_MEMBER
  std::string error;
};
const SdlLibrary& sdl_library();

}  // namespace engine

// Calls to these names in the including file go through the library's table.
#ifndef RR_SDL_LIBRARY_TABLE
#define SDL_CreateWindow (::engine::sdl_library().SDL_CreateWindow)
#define SDL_DestroyWindow (::engine::sdl_library().SDL_DestroyWindow)
#define SDL_GL_CreateContext (::engine::sdl_library().SDL_GL_CreateContext)
#define SDL_GL_DeleteContext (::engine::sdl_library().SDL_GL_DeleteContext)
#define SDL_GL_GetAttribute (::engine::sdl_library().SDL_GL_GetAttribute)
#define SDL_GL_GetDrawableSize (::engine::sdl_library().SDL_GL_GetDrawableSize)
#define SDL_GL_MakeCurrent (::engine::sdl_library().SDL_GL_MakeCurrent)
#define SDL_GL_SetAttribute (::engine::sdl_library().SDL_GL_SetAttribute)
#define SDL_GL_SetSwapInterval (::engine::sdl_library().SDL_GL_SetSwapInterval)
#define SDL_GL_SwapWindow (::engine::sdl_library().SDL_GL_SwapWindow)
#define SDL_GameControllerClose (::engine::sdl_library().SDL_GameControllerClose)
#define SDL_GameControllerGetJoystick (::engine::sdl_library().SDL_GameControllerGetJoystick)
#define SDL_GameControllerOpen (::engine::sdl_library().SDL_GameControllerOpen)
#define SDL_GetCurrentAudioDriver (::engine::sdl_library().SDL_GetCurrentAudioDriver)
#define SDL_GetCurrentVideoDriver (::engine::sdl_library().SDL_GetCurrentVideoDriver)
#define SDL_GetError (::engine::sdl_library().SDL_GetError)
#define SDL_GetWindowID (::engine::sdl_library().SDL_GetWindowID)
#define SDL_GetWindowSize (::engine::sdl_library().SDL_GetWindowSize)
#define SDL_InitSubSystem (::engine::sdl_library().SDL_InitSubSystem)
#define SDL_JoystickInstanceID (::engine::sdl_library().SDL_JoystickInstanceID)
#define SDL_PollEvent (::engine::sdl_library().SDL_PollEvent)
#define SDL_PushEvent (::engine::sdl_library().SDL_PushEvent)
#define SDL_Quit (::engine::sdl_library().SDL_Quit)
#define SDL_QuitSubSystem (::engine::sdl_library().SDL_QuitSubSystem)
#define SDL_SetHint (::engine::sdl_library().SDL_SetHint)
#define SDL_SetMainReady (::engine::sdl_library().SDL_SetMainReady)
#define SDL_SetWindowSize (::engine::sdl_library().SDL_SetWindowSize)
#define SDL_ShowSimpleMessageBox (::engine::sdl_library().SDL_ShowSimpleMessageBox)
#define SDL_StartTextInput (::engine::sdl_library().SDL_StartTextInput)
#define SDL_StopTextInput (::engine::sdl_library().SDL_StopTextInput)
#define SDL_TLSCleanup (::engine::sdl_library().SDL_TLSCleanup)
#endif
