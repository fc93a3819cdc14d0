#pragma once
// Hand-made SDL events as a mouse, a finger, a keyboard, a gamepad (controller 3) and the window
// make them, for the tests that feed the window backend directly (`SdlWindow::handle_event`).

#include <SDL2/SDL.h>

#include "engine/core/math.h"

namespace sdl_events {

inline SDL_Event mouse_button(Uint32 type, int x, int y, Uint32 which = 0,
                              Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

/// The left button at a window point (rounded towards zero).
inline SDL_Event mouse_button(Uint32 type, engine::Vec2 p) {
  return mouse_button(type, static_cast<int>(p.x), static_cast<int>(p.y));
}

inline SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

/// The mouse moved to a window point (rounded towards zero).
inline SDL_Event mouse_motion(engine::Vec2 p) {
  return mouse_motion(static_cast<int>(p.x), static_cast<int>(p.y));
}

inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

inline SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

inline SDL_Event pad_button(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = 3;
  e.cbutton.button = button;
  return e;
}

inline SDL_Event pad_axis(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = 3;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

inline SDL_Event window_event(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

}  // namespace sdl_events
