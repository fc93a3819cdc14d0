#pragma once
// The desktop window (SDL2): an OpenGL context to draw into, and the platform side of a scene —
// mouse, touch, keys and gamepad into its Input queue, the drawable size into its Screen, and
// the window's close button. Only this backend's source includes SDL.

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/math.h"

union SDL_Event;

namespace engine {

class Scene;

/// The window cannot be opened (no video system, no OpenGL context of the kind asked for).
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How the window is made.
struct WindowOptions {
  std::string title = "Round Rush";
  /// Size in screen points (the drawable may have more pixels on a high-density display).
  int width = 540;
  int height = 960;
  bool resizable = true;
  /// An OpenGL ES 3.0 context (what phones have) instead of OpenGL 3.3 core.
  bool gles = false;
  /// Waits for the display's refresh on every swap.
  bool vsync = false;
};

/// Starts SDL's video and event systems on the calling thread ahead of the window, and shuts SDL
/// down when it goes (unless the window has already). Make one before the program starts threads
/// of its own: on X11 without a session bus, SDL's start-up has D-Bus fork a helper program, and
/// a fork while another thread holds a lock (the sanitizers' allocator's, say) can hang the
/// child, and the game with it. A failure here is left for the window to report.
class SdlVideoStart {
 public:
  SdlVideoStart();
  ~SdlVideoStart();
  SdlVideoStart(const SdlVideoStart&) = delete;
  SdlVideoStart& operator=(const SdlVideoStart&) = delete;
};

/// An SDL2 window with a current OpenGL context. One per process; its destructor shuts SDL
/// down, so close the audio device before it goes.
class SdlWindow {
 public:
  /// Starts SDL's video system, opens the window and makes its context current (gamepads start
  /// at the second pump_events, after the first frame). Throws WindowError with a one-line
  /// reason when it cannot.
  explicit SdlWindow(const WindowOptions& options = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  /// Sets the scene's screen to the drawable size and delivers every pending window event to the
  /// scene. False once the window has been closed.
  bool pump_events(Scene& scene);
  /// Delivers one SDL event to the scene (pump_events calls it; tests feed events directly).
  void handle_event(const SDL_Event& event, Scene& scene);
  /// Shows the frame drawn since the last swap.
  void swap_buffers();
  /// Whether the user closed the window (or the system asked the app to quit).
  bool close_requested() const;
  /// From now on the input the game's own side queues into `scene` (scripts, the autopilot's
  /// fingers) is sent through SDL's event queue as the platform's events (fingers, key codes)
  /// and reaches the scene at the next pump, as a player's would. The scene must go before the
  /// window.
  void route_input(Scene& scene);
  /// Whether `route_input` has been called: a frame loop then pumps again after queueing its
  /// scripted input, so that input reaches the scene in the frame it was queued.
  bool routes_input() const;
  /// Whether the window has the keyboard focus: true from the start, then as the system's focus
  /// events say (a window that never hears of focus, offscreen, keeps it).
  bool has_focus() const;

  /// Drawable size in pixels.
  int drawable_width() const;
  int drawable_height() const;
  /// Resizes the window (in screen points); the screen follows at the next pump.
  void set_size(int width, int height);
  /// SDL's video driver ("x11", "wayland", "offscreen", ...).
  std::string video_driver() const;
  /// Whether the context is OpenGL ES.
  bool gles() const;
  /// False when SDL says the context is not hardware accelerated (SDL answers what was asked
  /// of it on most systems: the renderer's name tells more, see software_renderer).
  bool accelerated() const;

  /// A window point (points from the top-left, y down) as screen pixels from the bottom-left
  /// (y up), at the centre of the pixel it falls in.
  static Vec2 to_screen_point(Vec2 window_point, Vec2 window_size, Vec2 drawable_size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Shows `message` in the system's error dialog titled `title` and waits for the player to close
/// it: what a game started from a desktop launcher has instead of standard error, when it stops
/// before it has a window. False when no dialog could be shown (no display).
bool show_error_box(const std::string& title, const std::string& message);

}  // namespace engine
