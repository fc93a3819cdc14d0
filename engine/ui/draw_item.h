#pragma once
// One element of the UI as the renderer draws it: everything it needs, already resolved (screen
// geometry, final colour, sprite or text), in drawing order.

#include <array>
#include <string>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace engine {

/// A visible image or text label, resolved for drawing.
struct DrawItem {
  /// What to draw.
  enum class Kind { IMAGE, TEXT };
  Kind kind = Kind::IMAGE;
  /// Position in the drawing sequence: 0 is drawn first (at the bottom).
  int order = 0;
  /// The canvas's sort order (the list is already sorted by it).
  int canvas_sort_order = 0;
  /// The element's object.
  Ref<GameObject> object;
  /// Screen-pixel bounds of the element.
  Rect rect;
  /// Exact screen corners (bottom-left, top-left, top-right, bottom-right) when rotated or scaled.
  std::array<Vec2, 4> corners{};
  /// Final colour: the element's colour times its state tint, with canvas-group alpha applied.
  Color color;
  /// Clipping by a rect mask above the element, in screen pixels.
  bool clipped = false;
  Rect clip_rect;

  // -- images
  /// The sprite (none: a plain quad of `color`).
  SpriteRef sprite;
  Image::Type image_type = Image::Type::SIMPLE;
  bool preserve_aspect = false;

  // -- text labels
  std::string text;
  FontRef font;
  /// Em size in screen pixels (the label's size times the canvas and element scale).
  float font_size = 0;
  TextAlignment alignment = TextAlignment::UPPER_LEFT;
  float line_spacing = 1;
};

}  // namespace engine
