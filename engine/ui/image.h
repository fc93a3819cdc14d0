#pragma once
// An image: a sprite (or a plain quad when none) stretched over the element's rectangle and tinted
// by its colour.

#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

/// A UI image.
class Image : public Graphic {
 public:
  /// How the sprite fills the rectangle.
  enum class Type {
    SIMPLE,  // stretched over the whole rectangle
    SLICED,  // the sprite's border stays unstretched (rounded corners)
  };

  /// The picture; none draws a quad of `color`.
  SpriteRef sprite;
  /// How the sprite fills the rectangle.
  Type type = Type::SIMPLE;
  /// Keeps the sprite's aspect ratio inside the rectangle (the renderer letterboxes it).
  bool preserve_aspect = false;

  /// The sprite's size in pixels (zero without a sprite).
  Vec2 preferred_size() const;
  /// Resizes the rectangle to the sprite's size.
  void set_native_size();
};

}  // namespace engine
