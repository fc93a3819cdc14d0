/*
 * Measures a label with its own font or the default one, remembering the last width.
 */
#include "engine/ui/text.h"

namespace engine {

const Font& Text::resolved_font() const {
  if (font) return *font;
  return *Font::default_font();  // the font cache keeps it alive for the whole process
}

float Text::preferred_width() const {
  const Font& f = resolved_font();
  // The first call always measures, since the remembered font starts null. Line spacing is not
  // compared because it does not affect width.
  if (measured_font_ != &f || measured_size_ != font_size || measured_text_ != text) {
    measured_width_ = f.text_width(text, static_cast<float>(font_size));
    measured_text_ = text;
    measured_font_ = &f;
    measured_size_ = font_size;
  }
  return measured_width_;
}

float Text::preferred_height() const {
  return resolved_font().text_height(Font::line_count(text), static_cast<float>(font_size),
                                     line_spacing);
}

}  // namespace engine
