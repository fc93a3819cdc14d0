#pragma once
// A text label: a UTF-8 string drawn with a font at a size, aligned in the element's rectangle.
// The width it needs is measured with the real font, headless too.

#include <string>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

/// Where text sits in its rectangle.
enum class TextAlignment {
  UPPER_LEFT,
  UPPER_CENTER,
  UPPER_RIGHT,
  MIDDLE_LEFT,
  MIDDLE_CENTER,
  MIDDLE_RIGHT,
  LOWER_LEFT,
  LOWER_CENTER,
  LOWER_RIGHT,
};

/// A UI text label.
class Text : public Graphic {
 public:
  /// The string (UTF-8; lines split at '\n').
  std::string text;
  /// The font; none uses `Font::default_font()`.
  FontRef font;
  /// Em size in canvas units.
  int font_size = 36;
  /// Placement in the rectangle.
  TextAlignment alignment = TextAlignment::UPPER_LEFT;
  /// Multiplier of the font's line height between lines.
  float line_spacing = 1;

  /// The font used for measuring and drawing.
  const Font& resolved_font() const;
  /// Width the text needs on one line per '\n' line, in canvas units.
  float preferred_width() const;
  /// Height its lines need, in canvas units.
  float preferred_height() const;
  /// Both at once.
  Vec2 preferred_size() const { return {preferred_width(), preferred_height()}; }

 private:
  // Measuring costs a glyph lookup per character; layout passes ask every frame.
  mutable std::string measured_text_;
  mutable const Font* measured_font_ = nullptr;
  mutable int measured_size_ = -1;
  mutable float measured_width_ = 0;
};

}  // namespace engine
