// The window of the browser build, on emscripten's html5.h: the page's canvas (#canvas) with a
// WebGL2 context, and the page's touches, mouse, keys, gamepads, focus and visibility into the
// scene. It implements the window interface of engine/platform/sdl_window.h, so the app runs the
// same in a page as on the desktop; the desktop's SDL backend is not compiled here.
//
// The canvas fills the page (web/index.html lays it out); its drawing buffer follows its CSS size
// times the device's pixel ratio, checked at every pump (a resize or a turned phone included).
// The browser's events arrive between frames and wait in a queue until the next pump.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/platform/pointer_id_map.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_window.h"
#include "engine/scene/scene.h"
#include "engine/ui/text.h"

// Touches are heard by listeners of our own: html5.h's touch callbacks round a finger's point to
// whole CSS pixels, which on a phone (two or three screen pixels to the CSS pixel) is a stick
// that steers in steps. Each changed finger comes to `rr_web_touch`, as CSS pixels from the
// canvas's top-left. The listener takes the touch from the page (no scrolling, zooming, or the
// mouse events a browser makes from touches).
// clang-format off
EM_JS(void, rr_listen_to_touches, (const char* selector), {
  const canvas = document.querySelector(UTF8ToString(selector));
  const kinds = { touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 3 };
  const listener = (e) => {
    const rect = canvas.getBoundingClientRect();
    for (const t of e.changedTouches)
      Module._rr_web_touch(kinds[e.type], t.identifier, t.clientX - rect.left, t.clientY - rect.top);
    e.preventDefault();
  };
  for (const type in kinds) canvas.addEventListener(type, listener, { passive: false });
  Module.rrTouches = { canvas, listener, kinds };
});
EM_JS(void, rr_stop_listening_to_touches, (), {
  const t = Module.rrTouches;
  if (!t) return;
  for (const type in t.kinds) t.canvas.removeEventListener(type, t.listener);
  Module.rrTouches = null;
});
// clang-format on

namespace engine {

namespace {

constexpr const char* kCanvas = "#canvas";

/// A key by the DOM's `code` (where the key sits, whatever the layout says it types).
Key key_of_code(const char* code) {
  const std::string c = code;
  if (c.size() == 4 && c.compare(0, 3, "Key") == 0 && c[3] >= 'A' && c[3] <= 'Z')
    return static_cast<Key>(static_cast<int>(Key::A) + (c[3] - 'A'));
  if (c.size() == 6 && c.compare(0, 5, "Digit") == 0 && c[5] >= '0' && c[5] <= '9')
    return static_cast<Key>(static_cast<int>(Key::NUM_0) + (c[5] - '0'));
  if (c.size() >= 2 && c[0] == 'F' && c.find_first_not_of("0123456789", 1) == std::string::npos) {
    const int n = std::atoi(c.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
  }
  static const std::pair<const char*, Key> named[] = {{"Backspace", Key::BACKSPACE},
                                                      {"Tab", Key::TAB},
                                                      {"Enter", Key::RETURN},
                                                      {"NumpadEnter", Key::RETURN},
                                                      {"Escape", Key::ESCAPE},
                                                      {"Space", Key::SPACE},
                                                      {"Delete", Key::DELETE},
                                                      {"ArrowLeft", Key::LEFT},
                                                      {"ArrowRight", Key::RIGHT},
                                                      {"ArrowUp", Key::UP},
                                                      {"ArrowDown", Key::DOWN},
                                                      {"Home", Key::HOME},
                                                      {"End", Key::END},
                                                      {"ShiftLeft", Key::LEFT_SHIFT},
                                                      {"ShiftRight", Key::RIGHT_SHIFT},
                                                      {"ControlLeft", Key::LEFT_CONTROL},
                                                      {"ControlRight", Key::RIGHT_CONTROL}};
  for (const auto& [name, key] : named)
    if (c == name) return key;
  return Key::UNKNOWN;
}

// Held keys repeat only where a repeat means something: editing and moving the caret.
bool repeats(Key k) {
  return k == Key::BACKSPACE || k == Key::DELETE || k == Key::LEFT || k == Key::RIGHT;
}

// The standard gamepad mapping's buttons the game uses, as keys.
constexpr std::array<std::pair<int, Key>, 8> kPadButtons{{{0, Key::SPACE},
                                                          {1, Key::ESCAPE},
                                                          {8, Key::ESCAPE},
                                                          {9, Key::RETURN},
                                                          {12, Key::UP},
                                                          {13, Key::DOWN},
                                                          {14, Key::LEFT},
                                                          {15, Key::RIGHT}}};
// The left stick acts as the arrow keys past kStickOn, released below kStickOff.
constexpr double kStickOn = 0.5;
constexpr double kStickOff = 0.3;
constexpr float kStickDeadZone = 0.25f;
constexpr int kMaxPads = 4;

/// One browser event, kept until the next pump.
struct Pending {
  enum Kind { FINGER_DOWN, FINGER_MOVE, FINGER_UP, FINGER_CANCEL, MOUSE, KEY, TEXT, ROUTED } kind;
  long finger = 0;
  Vec2 css{0};                      // position on the canvas, CSS pixels from its top-left
  double touch_x = 0, touch_y = 0;  // a finger's, unrounded
  InputEventType type = InputEventType::POINTER_MOVE;
  Key key = Key::UNKNOWN;
  std::string text;
  InputEvent routed;
};

/// The window's state; the browser's callbacks fill its queue.
struct WebWindow : InputRouter {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  bool focused = true;
  bool visible = true;
  bool routing = false;
  bool text_input = false;
  int width = 1, height = 1;  // the drawing buffer
  Vec2 css_size{1, 1};
  std::vector<Pending> pending;
  PointerIdMap fingers;
  bool mouse_down = false;
  std::set<Key> keys_down;
  bool lost_focus = false;  // a focus or visibility loss waits for the next pump
  struct Pad {
    bool connected = false;
    std::array<bool, 64> buttons{};
    std::array<bool, 4> stick{};  // left, right, up, down
    Vec2 analog{0, 0};
  };
  std::array<Pad, kMaxPads> pads;
  bool pads_started = false;
  bool shown = false;  // a frame has been shown

  /// A mouse point (whole CSS pixels: the middle of the pixel) in screen pixels.
  Vec2 to_screen(Vec2 css) const {
    return SdlWindow::to_screen_point(css, css_size,
                                      {static_cast<float>(width), static_cast<float>(height)});
  }
  /// A finger's point (fractions of a CSS pixel, as the browser reports touches) in screen
  /// pixels, up from the bottom. Worked in doubles, so that it undoes `to_page` exactly at a
  /// pixel ratio of 1 (a finger the page plays back lands where the game put it).
  Vec2 touch_to_screen(double x, double y) const {
    const double sx = static_cast<double>(width) / css_size.x;
    const double sy = static_cast<double>(height) / css_size.y;
    return {static_cast<float>(x * sx), static_cast<float>(height - y * sy)};
  }
  /// A screen point as CSS pixels from the canvas's top-left (what `touch_to_screen` undoes).
  std::pair<double, double> to_page(Vec2 p) const {
    const double sx = static_cast<double>(css_size.x) / width;
    const double sy = static_cast<double>(css_size.y) / height;
    return {p.x * sx, (height - static_cast<double>(p.y)) * sy};
  }

  // The drawing buffer follows the canvas's CSS size at the device's pixel ratio.
  void follow_canvas() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = emscripten_get_device_pixel_ratio();
    css_size = {static_cast<float>(std::max(w, 1.0)), static_cast<float>(std::max(h, 1.0))};
    const int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
    if (pw != width || ph != height) {
      width = pw;
      height = ph;
      emscripten_set_canvas_element_size(kCanvas, width, height);
    }
  }

  void key(Input& in, Key k, bool down) {
    if (k == Key::UNKNOWN) return;
    if (down) {
      keys_down.insert(k);
      in.deliver({InputEventType::KEY_DOWN, 0, {}, k, {}});
    } else if (keys_down.erase(k)) {
      in.deliver({InputEventType::KEY_UP, 0, {}, k, {}});
    }
  }

  void lose_focus(Input& in) {
    for (Key k : std::set<Key>(keys_down)) key(in, k, false);
    for (int id : fingers.release_all())
      in.deliver({InputEventType::POINTER_CANCEL, id, in.pointer_position(id), Key::UNKNOWN, {}});
    if (mouse_down)
      in.deliver({InputEventType::POINTER_CANCEL,
                  kMousePointerId,
                  in.pointer_position(kMousePointerId),
                  Key::UNKNOWN,
                  {}});
    mouse_down = false;
    for (Pad& p : pads) {
      p.stick = {};
      p.analog = {0, 0};
    }
    in.set_analog_stick({0, 0});
  }

  void deliver(const Pending& p, Input& in) {
    switch (p.kind) {
      case Pending::FINGER_DOWN:
        in.deliver({InputEventType::POINTER_DOWN,
                    fingers.press(0, p.finger),
                    touch_to_screen(p.touch_x, p.touch_y),
                    Key::UNKNOWN,
                    {}});
        break;
      case Pending::FINGER_MOVE:
        if (auto id = fingers.find(0, p.finger))
          in.deliver({InputEventType::POINTER_MOVE,
                      *id,
                      touch_to_screen(p.touch_x, p.touch_y),
                      Key::UNKNOWN,
                      {}});
        break;
      case Pending::FINGER_UP:
      case Pending::FINGER_CANCEL:
        if (auto id = fingers.release(0, p.finger))
          in.deliver({p.kind == Pending::FINGER_UP ? InputEventType::POINTER_UP
                                                   : InputEventType::POINTER_CANCEL,
                      *id,
                      touch_to_screen(p.touch_x, p.touch_y),
                      Key::UNKNOWN,
                      {}});
        break;
      case Pending::MOUSE:
        if (p.type == InputEventType::POINTER_DOWN) {
          mouse_down = true;
        } else if (p.type == InputEventType::POINTER_UP) {
          if (!mouse_down) break;
          mouse_down = false;
        }
        in.deliver({p.type, kMousePointerId, to_screen(p.css), Key::UNKNOWN, {}});
        break;
      case Pending::KEY:
        key(in, p.key, p.type == InputEventType::KEY_DOWN);
        break;
      case Pending::TEXT:
        if (text_input) in.deliver({InputEventType::TEXT, 0, {}, Key::UNKNOWN, p.text});
        break;
      case Pending::ROUTED:
        in.deliver(p.routed);
        break;
    }
  }

  // Gamepads through the Gamepad API, sampled once per pump (it has no button events).
  void sample_pads(Input& in) {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = std::min(emscripten_get_num_gamepads(), kMaxPads);
    Vec2 best{0, 0};
    for (int i = 0; i < kMaxPads; ++i) {
      Pad& pad = pads[static_cast<std::size_t>(i)];
      EmscriptenGamepadEvent g{};
      const bool here = i < count &&
                        emscripten_get_gamepad_status(i, &g) == EMSCRIPTEN_RESULT_SUCCESS &&
                        g.connected;
      for (const auto& [button, k] : kPadButtons) {
        const bool down = here && button < g.numButtons && g.digitalButton[button];
        if (down != pad.buttons[static_cast<std::size_t>(button)]) key(in, k, down);
        pad.buttons[static_cast<std::size_t>(button)] = down;
      }
      const double x = here && g.numAxes >= 2 ? g.axis[0] : 0;
      const double y = here && g.numAxes >= 2 ? g.axis[1] : 0;  // down is positive
      const std::array<std::pair<double, Key>, 4> dirs{
          {{-x, Key::LEFT}, {x, Key::RIGHT}, {-y, Key::UP}, {y, Key::DOWN}}};
      for (std::size_t d = 0; d < 4; ++d) {
        const auto [v, k] = dirs[d];
        if (!pad.stick[d] && v > kStickOn) {
          pad.stick[d] = true;
          key(in, k, true);
        } else if (pad.stick[d] && v < kStickOff) {
          pad.stick[d] = false;
          key(in, k, false);
        }
      }
      pad.analog = {static_cast<float>(std::clamp(x, -1.0, 1.0)),
                    static_cast<float>(std::clamp(-y, -1.0, 1.0))};
      if (length(pad.analog) > length(best)) best = pad.analog;
      pad.connected = here;
    }
    const float k = length(best);
    in.set_analog_stick(k < kStickDeadZone ? Vec2{0, 0} : best / std::max(k, 1.0f));
  }

  bool route(const InputEvent& ev) override {
    // A page that plays the game's own input itself (the smoke test's browser, by real touch
    // events) takes the pointers: their positions in CSS pixels from the canvas's top-left.
    const bool pointer =
        ev.type == InputEventType::POINTER_DOWN || ev.type == InputEventType::POINTER_MOVE ||
        ev.type == InputEventType::POINTER_UP || ev.type == InputEventType::POINTER_CANCEL;
    if (pointer && EM_ASM_INT({ return Module.rrRoute ? 1 : 0; })) {
      const auto [x, y] = to_page(ev.position);
      EM_ASM({ Module.rrRoute($0, $1, $2, $3); }, static_cast<int>(ev.type), ev.pointer_id, x, y);
      return true;
    }
    Pending p{Pending::ROUTED};
    p.routed = ev;
    pending.push_back(std::move(p));
    return true;
  }
};

WebWindow* the_window = nullptr;
const Scene* the_scene = nullptr;  // the scene of the last pump, for the page's questions

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* data) {
  auto& w = *static_cast<WebWindow*>(data);
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button != 0) return EM_FALSE;
  Pending p{Pending::MOUSE};
  p.type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEventType::POINTER_DOWN
           : type == EMSCRIPTEN_EVENT_MOUSEUP ? InputEventType::POINTER_UP
                                              : InputEventType::POINTER_MOVE;
  p.css = {static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
  w.pending.push_back(std::move(p));
  return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* data) {
  auto& w = *static_cast<WebWindow*>(data);
  if (type == EMSCRIPTEN_EVENT_KEYPRESS) {
    // Typed text, while a text field wants it.
    if (!w.text_input || e->ctrlKey || e->metaKey) return EM_FALSE;
    if (std::strlen(e->key) == 0 || std::strcmp(e->key, "Enter") == 0) return EM_FALSE;
    // `key` is one character for typed text, a name ("Shift") otherwise.
    const unsigned char first = static_cast<unsigned char>(e->key[0]);
    const std::size_t one = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    if (std::strlen(e->key) != one) return EM_FALSE;
    Pending p{Pending::TEXT};
    p.text = e->key;
    w.pending.push_back(std::move(p));
    return EM_TRUE;
  }
  const Key k = key_of_code(e->code);
  if (k == Key::UNKNOWN || e->ctrlKey || e->metaKey || e->altKey) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN && e->repeat && !repeats(k)) return EM_TRUE;
  Pending p{Pending::KEY};
  p.key = k;
  p.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEventType::KEY_DOWN : InputEventType::KEY_UP;
  w.pending.push_back(std::move(p));
  // Keys that would scroll the page or leave it are the game's; the others keep their default,
  // so that the keypress of typed text still comes.
  const bool page_key = k == Key::SPACE || k == Key::UP || k == Key::DOWN || k == Key::LEFT ||
                        k == Key::RIGHT || k == Key::TAB || k == Key::BACKSPACE;
  return page_key ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_focus(int type, const EmscriptenFocusEvent* /*e*/, void* data) {
  auto& w = *static_cast<WebWindow*>(data);
  w.focused = type == EMSCRIPTEN_EVENT_FOCUS;
  if (!w.focused) w.lost_focus = true;
  return EM_FALSE;
}

EM_BOOL on_visibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* data) {
  auto& w = *static_cast<WebWindow*>(data);
  w.visible = !e->hidden;
  if (!w.visible) w.lost_focus = true;
  return EM_FALSE;
}

}  // namespace

struct SdlWindow::Impl : WebWindow {};

SdlVideoStart::SdlVideoStart() = default;
SdlVideoStart::~SdlVideoStart() = default;

SdlWindow::SdlWindow(const WindowOptions& /*options*/) : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  if (the_window) throw WindowError("the page has a window already");
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  w.follow_canvas();
  w.context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (w.context <= 0)
    throw WindowError("cannot make a WebGL2 context (this browser or its settings have none)");
  emscripten_webgl_make_context_current(w.context);
  the_window = &w;
  rr_listen_to_touches(kCanvas);
  emscripten_set_mousedown_callback(kCanvas, &w, EM_TRUE, on_mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, EM_TRUE, on_mouse);
  emscripten_set_mousemove_callback(kCanvas, &w, EM_TRUE, on_mouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, EM_TRUE, on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, EM_TRUE, on_key);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, EM_TRUE, on_key);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, EM_TRUE, on_focus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, EM_TRUE, on_focus);
  emscripten_set_visibilitychange_callback(&w, EM_TRUE, on_visibility);
  EmscriptenVisibilityChangeEvent v{};
  if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) w.visible = !v.hidden;
}

SdlWindow::~SdlWindow() {
  the_scene = nullptr;
  emscripten_html5_remove_all_event_listeners();
  rr_stop_listening_to_touches();
  emscripten_webgl_destroy_context(impl_->context);
  the_window = nullptr;
}

Vec2 SdlWindow::to_screen_point(Vec2 p, Vec2 window_size, Vec2 drawable_size) {
  const Vec2 scale = drawable_size / glm::max(window_size, Vec2(1));
  return {(p.x + 0.5f) * scale.x, drawable_size.y - (p.y + 0.5f) * scale.y};
}

bool SdlWindow::pump_events(Scene& scene) {
  Impl& w = *impl_;
  the_scene = &scene;
  Input& in = scene.service<Input>();
  w.text_input = in.text_input_active();
  w.follow_canvas();
  Screen& screen = scene.service<Screen>();
  if (w.width != screen.width() || w.height != screen.height()) screen.set_size(w.width, w.height);
  // Gamepads from the second pump on, after the first frame, as on the desktop.
  if (w.pads_started) w.sample_pads(in);
  w.pads_started = true;
  std::vector<Pending> events;
  events.swap(w.pending);
  for (const Pending& p : events) w.deliver(p, in);
  if (w.lost_focus) {
    w.lost_focus = false;
    w.lose_focus(in);
  }
  return true;
}

void SdlWindow::swap_buffers() {
  // The browser shows the drawing buffer when the animation frame returns; the page hears of the
  // first one (it takes its loading bar away).
  if (impl_->shown) return;
  impl_->shown = true;
  EM_ASM({
    if (Module.onFirstFrame) Module.onFirstFrame();
  });
}

bool SdlWindow::close_requested() const {
  return false;  // a page is closed with its tab, which ends everything at once
}

bool SdlWindow::has_focus() const {
  return impl_->focused && impl_->visible;
}

void SdlWindow::route_input(Scene& scene) {
  scene.service<Input>().set_router(impl_.get());
  impl_->routing = true;
}

bool SdlWindow::routes_input() const {
  return impl_->routing;
}

int SdlWindow::drawable_width() const {
  return impl_->width;
}

int SdlWindow::drawable_height() const {
  return impl_->height;
}

void SdlWindow::set_size(int /*width*/, int /*height*/) {
  // The page lays the canvas out; the drawing buffer follows it.
}

std::string SdlWindow::video_driver() const {
  return "html5";
}

bool SdlWindow::gles() const {
  return true;  // WebGL2 takes GLSL ES 3.00
}

bool SdlWindow::accelerated() const {
  return true;  // a page is not told; the renderer's name may say
}

bool show_error_box(const std::string& title, const std::string& message) {
  // The page shows it where its loading bar was (or, in a page of another kind, in an alert).
  const std::string text = title + ": " + message;
  EM_ASM(
      {
        if (Module.showError)
          Module.showError(UTF8ToString($0));
        else
          alert(UTF8ToString($0));
      },
      text.c_str());
  return true;
}

}  // namespace engine

// What the page may ask about the scene on screen (the smoke test does, from the browser).
extern "C" {

/// A finger of the page's canvas: `kind` 0 down, 1 moved, 2 up, 3 cancelled; `x`, `y` in CSS
/// pixels from the canvas's top-left. Kept until the next pump.
EMSCRIPTEN_KEEPALIVE void rr_web_touch(int kind, double finger, double x, double y) {
  if (!engine::the_window || kind < 0 || kind > 3) return;
  using engine::Pending;
  static constexpr Pending::Kind kinds[] = {Pending::FINGER_DOWN, Pending::FINGER_MOVE,
                                            Pending::FINGER_UP, Pending::FINGER_CANCEL};
  Pending p{kinds[kind]};
  p.finger = static_cast<long>(finger);
  p.touch_x = x;
  p.touch_y = y;
  engine::the_window->pending.push_back(std::move(p));
}

/// 1 when the object at `path` is active in the scene on screen, else 0.
EMSCRIPTEN_KEEPALIVE int rr_web_active(const char* path) {
  const engine::GameObject* go = engine::the_scene ? engine::the_scene->find(path) : nullptr;
  return go && go->active_in_hierarchy() ? 1 : 0;
}

/// The text of the first label at or below the object at `path` ("" when there is none).
EMSCRIPTEN_KEEPALIVE const char* rr_web_text(const char* path) {
  static std::string text;
  text.clear();
  const engine::GameObject* go = engine::the_scene ? engine::the_scene->find(path) : nullptr;
  if (const auto* label = go ? go->get_component_in_children<engine::Text>(true) : nullptr)
    text = label->text;
  return text.c_str();
}

/// Bytes of the heap in use (what a benchmark of a long run in the page watches).
EMSCRIPTEN_KEEPALIVE double rr_web_heap_used() {
  return static_cast<double>(mallinfo().uordblks);
}
}
