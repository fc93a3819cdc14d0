/*
 * Sizes an image from its sprite's pixels; without a sprite, set_native_size leaves the rectangle
 * as it is.
 */
#include "engine/ui/image.h"

#include "engine/ui/rect_transform.h"

namespace engine {

Vec2 Image::preferred_size() const {
  return sprite ? Vec2(static_cast<float>(sprite->width), static_cast<float>(sprite->height))
                : Vec2(0);
}

void Image::set_native_size() {
  if (sprite) rect_transform().set_size(preferred_size());
}

}  // namespace engine
