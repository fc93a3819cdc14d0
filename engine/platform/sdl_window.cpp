#include "engine/platform/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "engine/platform/app.h"
#include "engine/platform/input.h"
#include "engine/platform/pointer_id_map.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_library.h"
#include "engine/scene/scene.h"

#if defined(__SANITIZE_ADDRESS__)
#define RR_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RR_LEAK_CHECK 1
#endif
#endif
#ifdef RR_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

// SDL talks D-Bus under X11 (screensaver, input methods), and libdbus keeps its buffers where the
// leak checker cannot see them.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

namespace engine {

namespace {

Key key_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::NUM_0) + static_cast<int>(k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + static_cast<int>(k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE:
      return Key::BACKSPACE;
    case SDLK_TAB:
      return Key::TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::RETURN;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::ESCAPE;
    case SDLK_PAUSE:
      return Key::PAUSE;
    case SDLK_SPACE:
      return Key::SPACE;
    case SDLK_DELETE:
      return Key::DELETE;
    case SDLK_LEFT:
      return Key::LEFT;
    case SDLK_RIGHT:
      return Key::RIGHT;
    case SDLK_UP:
      return Key::UP;
    case SDLK_DOWN:
      return Key::DOWN;
    case SDLK_HOME:
      return Key::HOME;
    case SDLK_END:
      return Key::END;
    case SDLK_LSHIFT:
      return Key::LEFT_SHIFT;
    case SDLK_RSHIFT:
      return Key::RIGHT_SHIFT;
    case SDLK_LCTRL:
      return Key::LEFT_CONTROL;
    case SDLK_RCTRL:
      return Key::RIGHT_CONTROL;
    default:
      return Key::UNKNOWN;
  }
}

// Held keys repeat only where a repeat means something: editing and moving the caret. Anything
// else would read as a fresh press every repeat (a jump per repeat).
bool repeats(Key k) {
  return k == Key::BACKSPACE || k == Key::DELETE || k == Key::LEFT || k == Key::RIGHT;
}

Key key_of_button(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return Key::SPACE;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
      return Key::ESCAPE;
    case SDL_CONTROLLER_BUTTON_START:
      return Key::PAUSE;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Key::UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Key::DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return Key::LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return Key::RIGHT;
    default:
      return Key::UNKNOWN;
  }
}

// What the window hears goes straight into the queue: it is the platform (never routed back).
void deliver(Input& in, InputEventType type, Vec2 p, int id) {
  in.deliver({type, id, p, Key::UNKNOWN, {}});
}
void deliver_key(Input& in, InputEventType type, Key k, bool pad) {
  in.deliver({type, 0, {}, k, {}, pad});
}

SDL_Keycode keycode_of(Key k) {
  if (k >= Key::A && k <= Key::Z) return SDLK_a + (static_cast<int>(k) - static_cast<int>(Key::A));
  if (k >= Key::NUM_0 && k <= Key::NUM_9)
    return SDLK_0 + (static_cast<int>(k) - static_cast<int>(Key::NUM_0));
  if (k >= Key::F1 && k <= Key::F12)
    return SDLK_F1 + (static_cast<int>(k) - static_cast<int>(Key::F1));
  switch (k) {
    case Key::BACKSPACE:
      return SDLK_BACKSPACE;
    case Key::TAB:
      return SDLK_TAB;
    case Key::RETURN:
      return SDLK_RETURN;
    case Key::ESCAPE:
      return SDLK_ESCAPE;
    case Key::PAUSE:
      return SDLK_PAUSE;
    case Key::SPACE:
      return SDLK_SPACE;
    case Key::DELETE:
      return SDLK_DELETE;
    case Key::LEFT:
      return SDLK_LEFT;
    case Key::RIGHT:
      return SDLK_RIGHT;
    case Key::UP:
      return SDLK_UP;
    case Key::DOWN:
      return SDLK_DOWN;
    case Key::HOME:
      return SDLK_HOME;
    case Key::END:
      return SDLK_END;
    case Key::LEFT_SHIFT:
      return SDLK_LSHIFT;
    case Key::RIGHT_SHIFT:
      return SDLK_RSHIFT;
    case Key::LEFT_CONTROL:
      return SDLK_LCTRL;
    case Key::RIGHT_CONTROL:
      return SDLK_RCTRL;
    default:
      return SDLK_UNKNOWN;
  }
}

// The touch device of the fingers the game's own side sends through the window.
constexpr SDL_TouchID kSyntheticTouch = 0x5252;

// The left stick acts as the arrow keys: pressed past kStickOn, released below kStickOff, so a
// stick resting near the threshold does not chatter.
constexpr int kStickOn = 16000;
constexpr int kStickOff = 9000;
// Below this deflection the stick is at rest (pads never quite centre).
constexpr float kStickDeadZone = 0.25f;

}  // namespace

struct SdlWindow::Impl : InputRouter {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool gles = false;
  bool closed = false;
  bool focused = true;
  bool text_input = false;
  bool routing = false;  // route_input was called
  int pumps = 0;         // pump_events calls so far, up to 2
  PointerIdMap fingers;
  bool mouse_down = false;
  std::set<Key> keys_down;  // keys this window pressed (keyboard and gamepad), for focus loss
  std::map<SDL_JoystickID, SDL_GameController*> pads;
  // Stick direction held per pad: left, right, up, down.
  std::map<SDL_JoystickID, std::array<bool, 4>> stick;
  // Each pad's left stick as it is (x right, y up, each in [-1, 1]).
  std::map<SDL_JoystickID, Vec2> analog;
  // The stick the game sees: the most deflected pad's, zero inside the dead zone.
  void update_analog(Input& in) {
    Vec2 best{0, 0};
    for (const auto& [pad, v] : analog)
      if (length(v) > length(best)) best = v;
    const float k = length(best);
    in.set_analog_stick(k < kStickDeadZone ? Vec2{0, 0} : best / std::max(k, 1.0f));
  }

  Vec2 window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
  }
  // Zero while the window is minimised on some systems.
  Vec2 drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  void key(Input& in, Key k, bool down, bool pad = false) {
    if (k == Key::UNKNOWN) return;
    if (down) {
      keys_down.insert(k);
      deliver_key(in, InputEventType::KEY_DOWN, k, pad);
    } else if (keys_down.erase(k)) {
      deliver_key(in, InputEventType::KEY_UP, k, pad);
    }
  }
  void stick_axis(Input& in, SDL_JoystickID pad, int axis, int value) {
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
      analog[pad].x = v;
    else
      analog[pad].y = -v;  // SDL's y axis points down
    update_analog(in);
    auto& held = stick[pad];
    const int neg = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 2;  // left or up
    const Key neg_key = neg == 0 ? Key::LEFT : Key::UP;
    const Key pos_key = neg == 0 ? Key::RIGHT : Key::DOWN;  // SDL's y axis points down
    auto update = [&](int slot, Key k, bool past_on, bool below_off) {
      if (!held[slot] && past_on) {
        held[slot] = true;
        key(in, k, true, true);
      } else if (held[slot] && below_off) {
        held[slot] = false;
        key(in, k, false, true);
      }
    };
    update(neg, neg_key, value<-kStickOn, value> - kStickOff);
    update(neg + 1, pos_key, value > kStickOn, value < kStickOff);
  }
  // Sends an event from the game's side as the SDL event the platform would have made: fingers
  // for pointers (fractions of the drawable, from its top-left), key codes for keys.
  bool route(const InputEvent& ev) override {
    SDL_Event e{};
    switch (ev.type) {
      case InputEventType::POINTER_DOWN:
      case InputEventType::POINTER_MOVE:
      case InputEventType::POINTER_UP:
      case InputEventType::POINTER_CANCEL: {
        e.type = ev.type == InputEventType::POINTER_DOWN   ? SDL_FINGERDOWN
                 : ev.type == InputEventType::POINTER_MOVE ? SDL_FINGERMOTION
                                                           : SDL_FINGERUP;
        const Vec2 d = glm::max(drawable_size(), Vec2(1));
        e.tfinger.touchId = kSyntheticTouch;
        e.tfinger.fingerId = ev.pointer_id;
        e.tfinger.x = ev.position.x / d.x;
        e.tfinger.y = 1 - ev.position.y / d.y;
        e.tfinger.pressure = 1;
        e.tfinger.windowID = SDL_GetWindowID(window);
        break;
      }
      case InputEventType::KEY_DOWN:
      case InputEventType::KEY_UP:
        e.type = ev.type == InputEventType::KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = keycode_of(ev.key);
        e.key.state = ev.type == InputEventType::KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.windowID = SDL_GetWindowID(window);
        break;
      case InputEventType::TEXT:
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", ev.text.c_str());
        e.text.windowID = SDL_GetWindowID(window);
        break;
    }
    return SDL_PushEvent(&e) == 1;
  }
  void lose_focus(Input& in) {
    // Releases that happen while the window is not focused never reach it.
    for (Key k : std::set<Key>(keys_down)) key(in, k, false);
    for (int id : fingers.release_all())
      deliver(in, InputEventType::POINTER_CANCEL, in.pointer_position(id), id);
    if (mouse_down)
      deliver(in, InputEventType::POINTER_CANCEL, in.pointer_position(kMousePointerId),
              kMousePointerId);
    mouse_down = false;
    for (auto& [pad, held] : stick) held = {};
    analog.clear();
    update_analog(in);
  }
};

SdlVideoStart::SdlVideoStart() {
  if (!sdl_library().error.empty()) return;  // the window says why
  SDL_SetMainReady();
  SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SdlVideoStart::~SdlVideoStart() {
  if (sdl_library().error.empty())
    SDL_Quit();  // nothing to do when the window already shut SDL down
}

SdlWindow::SdlWindow(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
  if (!sdl_library().error.empty()) throw WindowError(sdl_library().error);
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw WindowError(std::string("cannot start the video system: ") + SDL_GetError());
  Impl& w = *impl_;
  w.gles = options.gles;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!w.window) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    throw WindowError("cannot open a window: " + why);
  }
  w.context = SDL_GL_CreateContext(w.window);
  if (!w.context) {
    const std::string why = SDL_GetError();
    SDL_DestroyWindow(w.window);
    SDL_Quit();
    throw WindowError(std::string("cannot make an ") +
                      (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + why);
  }
  SDL_GL_MakeCurrent(w.window, w.context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // SDL starts with text input on; the game turns it on only while a text field is focused.
  SDL_StopTextInput();
}

SdlWindow::~SdlWindow() {
  Impl& w = *impl_;
  for (auto& [id, pad] : w.pads) SDL_GameControllerClose(pad);
#ifdef RR_LEAK_CHECK
  // Destroying the window unloads the GL driver, and what the driver still held then reads as
  // leaked. The process's leak check runs here instead, while that memory is reachable; it runs
  // once, so not again at exit.
  __lsan_do_leak_check();
#endif
  SDL_GL_DeleteContext(w.context);
  SDL_DestroyWindow(w.window);
  SDL_Quit();
}

Vec2 SdlWindow::to_screen_point(Vec2 p, Vec2 window_size, Vec2 drawable_size) {
  const Vec2 scale = drawable_size / glm::max(window_size, Vec2(1));
  return {(p.x + 0.5f) * scale.x, drawable_size.y - (p.y + 0.5f) * scale.y};
}

bool SdlWindow::pump_events(Scene& scene) {
  Impl& w = *impl_;
  // Gamepads start once the first frame is drawn (their start takes a few milliseconds); pads
  // plugged in already arrive as added devices, like any other. They are optional: a machine
  // without joystick support still plays.
  if (w.pumps < 2 && ++w.pumps == 2) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  Input& in = scene.service<Input>();
  if (in.text_input_active() != w.text_input) {
    w.text_input = in.text_input_active();
    if (w.text_input)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle_event(e, scene);
  // The screen follows the drawable, whichever event (or none, on some drivers) resized it. A
  // minimised window has no drawable: the screen keeps its last size rather than collapse.
  Screen& screen = scene.service<Screen>();
  const int dw = static_cast<int>(w.drawable_size().x), dh = static_cast<int>(w.drawable_size().y);
  if (dw > 0 && dh > 0 && (dw != screen.width() || dh != screen.height())) screen.set_size(dw, dh);
  return !w.closed;
}

void SdlWindow::handle_event(const SDL_Event& e, Scene& scene) {
  Impl& w = *impl_;
  Input& in = scene.service<Input>();
  switch (e.type) {
    case SDL_QUIT:
      w.closed = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) w.closed = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        w.focused = false;
        w.lose_focus(in);
        in.note_focus_lost();
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) w.focused = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as mouse events; they are handled as fingers instead.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      const Vec2 p =
          to_screen_point({static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                          w.window_size(), w.drawable_size());
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        w.mouse_down = true;
        deliver(in, InputEventType::POINTER_DOWN, p, kMousePointerId);
      } else if (w.mouse_down) {
        w.mouse_down = false;
        deliver(in, InputEventType::POINTER_UP, p, kMousePointerId);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      deliver(in, InputEventType::POINTER_MOVE,
              to_screen_point({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                              w.window_size(), w.drawable_size()),
              kMousePointerId);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // Finger positions are fractions of the window, from its top-left.
      const Vec2 d = w.drawable_size();
      const Vec2 p{e.tfinger.x * d.x, (1 - e.tfinger.y) * d.y};
      const std::int64_t device = e.tfinger.touchId, finger = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN) {
        deliver(in, InputEventType::POINTER_DOWN, p, w.fingers.press(device, finger));
      } else if (e.type == SDL_FINGERMOTION) {
        if (auto id = w.fingers.find(device, finger))
          deliver(in, InputEventType::POINTER_MOVE, p, *id);
      } else if (auto id = w.fingers.release(device, finger)) {
        deliver(in, InputEventType::POINTER_UP, p, *id);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const Key k = key_of(e.key.keysym.sym);
      if (e.type == SDL_KEYDOWN && e.key.repeat && !repeats(k)) break;
      w.key(in, k, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT:
      if (w.text_input) in.deliver({InputEventType::TEXT, 0, {}, Key::UNKNOWN, e.text.text});
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        w.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = w.pads.find(e.cdevice.which); it != w.pads.end()) {
        SDL_GameControllerClose(it->second);
        w.pads.erase(it);
        // Whatever that pad held is let go.
        for (int axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY})
          w.stick_axis(in, e.cdevice.which, axis, 0);
        w.stick.erase(e.cdevice.which);
        w.analog.erase(e.cdevice.which);
        w.update_analog(in);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      w.key(in, key_of_button(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN, true);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        w.stick_axis(in, e.caxis.which, e.caxis.axis, e.caxis.value);
      break;
    default:
      break;
  }
}

void SdlWindow::swap_buffers() {
  SDL_GL_SwapWindow(impl_->window);
}

bool SdlWindow::close_requested() const {
  return impl_->closed;
}

bool SdlWindow::has_focus() const {
  return impl_->focused;
}

void SdlWindow::route_input(Scene& scene) {
  scene.service<Input>().set_router(impl_.get());
  impl_->routing = true;
}

bool SdlWindow::routes_input() const {
  return impl_->routing;
}

int SdlWindow::drawable_width() const {
  return static_cast<int>(impl_->drawable_size().x);
}

int SdlWindow::drawable_height() const {
  return static_cast<int>(impl_->drawable_size().y);
}

void SdlWindow::set_size(int width, int height) {
  SDL_SetWindowSize(impl_->window, std::max(width, 1), std::max(height, 1));
}

std::string SdlWindow::video_driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

bool SdlWindow::gles() const {
  return impl_->gles;
}

bool SdlWindow::accelerated() const {
  int accelerated = 1;
  return SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &accelerated) != 0 || accelerated != 0;
}

bool show_error_box(const std::string& title, const std::string& message) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) ==
         0;
}

}  // namespace engine
