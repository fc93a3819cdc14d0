#pragma once
// App-wide settings the game asks the platform for: the frame rate it wants, whether several
// fingers are tracked at once, and a request to quit.

#include "engine/scene/scene_service.h"

namespace engine {

/// The running app. The window backend reads these; headless they are only recorded.
class App : public SceneService {
 public:
  explicit App(Scene& scene) : SceneService(scene) {}

  /// Frames per second the app asks for; -1 leaves it to the platform (the default).
  int target_frame_rate() const { return target_frame_rate_; }
  /// Asks for `fps` frames per second; 0 or less means the platform default (-1).
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps > 0 ? fps : -1; }

  /// Whether every finger on the screen is tracked; when off, only the first one is.
  bool multi_touch_enabled() const { return multi_touch_; }
  /// Turns tracking of several fingers on or off.
  void set_multi_touch_enabled(bool on) { multi_touch_ = on; }

  /// Asks the app to end after the current frame.
  void quit() { quit_requested_ = true; }
  /// Whether `quit` has been called.
  bool quit_requested() const { return quit_requested_; }

 private:
  int target_frame_rate_ = -1;
  bool multi_touch_ = true;
  bool quit_requested_ = false;
};

}  // namespace engine
