/*
 * Holds the screen size and safe area, and calls the listeners after each accepted change, even
 * when the values are the same as before.
 */
#include "engine/platform/screen.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace engine {

void Screen::set_size(int width, int height) {
  if (width <= 0 || height <= 0) {
    log().error("Screen size " + std::to_string(width) + " x " + std::to_string(height) +
                " is not valid; keeping " + std::to_string(width_) + " x " +
                std::to_string(height_));
    return;
  }
  width_ = width;
  height_ = height;
  // A new size resets the safe area to the full screen, so a narrower area has to be set after the
  // size.
  safe_area_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  notify();
}

void Screen::set_safe_area(Rect area) {
  const float x0 = std::clamp(area.x, 0.0f, static_cast<float>(width_));
  const float y0 = std::clamp(area.y, 0.0f, static_cast<float>(height_));
  // Clamping from x0 upwards keeps the width from going negative: on an 800 wide screen, x 900
  // with width 50 becomes x 800 with width 0.
  const float x1 = std::clamp(area.x_max(), x0, static_cast<float>(width_));
  const float y1 = std::clamp(area.y_max(), y0, static_cast<float>(height_));
  safe_area_ = {x0, y0, x1 - x0, y1 - y0};
  notify();
}

void Screen::add_change_listener(std::weak_ptr<const void> owner, std::function<void()> fn) {
  listeners_.push_back({std::move(owner), std::move(fn)});
}

void Screen::notify() {
  std::erase_if(listeners_, [](const Listener& l) { return l.owner.expired(); });
  const auto listeners = listeners_;  // a listener may add another
  // The locked pointer keeps the owner alive while its callback runs, and an owner that expired
  // during an earlier callback is skipped.
  for (const Listener& l : listeners)
    if (auto alive = l.owner.lock()) l.fn();
}

}  // namespace engine
