#pragma once
// The device screen: its size in pixels and the safe area that notches and rounded corners leave.
// Screen coordinates are pixels from the bottom-left corner with y pointing up, the frame every
// pointer position, camera projection and overlay canvas in the engine uses.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/scene_service.h"

namespace engine {

/// The screen of the device or window. Headless it is a 1080 x 1920 portrait phone screen.
class Screen : public SceneService {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  explicit Screen(Scene& scene) : SceneService(scene) {}

  /// Width in pixels.
  int width() const { return width_; }
  /// Height in pixels.
  int height() const { return height_; }
  /// Width and height in pixels as a vector.
  Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  /// Width divided by height.
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
  /// Whether the screen is at least as tall as it is wide.
  bool is_portrait() const { return height_ >= width_; }
  /// Changes the size (a window resize, a rotation, a test's device). The safe area becomes the
  /// whole screen: set it again afterwards when the device has one. A size that is not positive is
  /// refused with a log line.
  void set_size(int width, int height);

  /// The part of the screen not covered by notches, status bars or rounded corners, in pixels.
  Rect safe_area() const { return safe_area_; }
  /// Sets the safe area; it is clipped to the screen.
  void set_safe_area(Rect area);

  /// Calls `fn` after every change of size or safe area for as long as `owner` lives (the token
  /// keeps the screen from calling into a listener that has gone, in whatever order services die).
  void add_change_listener(std::weak_ptr<const void> owner, std::function<void()> fn);

 private:
  void notify();

  struct Listener {
    std::weak_ptr<const void> owner;
    std::function<void()> fn;
  };
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  Rect safe_area_{0, 0, kDefaultWidth, kDefaultHeight};
  std::vector<Listener> listeners_;
};

}  // namespace engine
