#pragma once
// Rendered glyphs of the UI's fonts, shared by the text layout (which needs their boxes) and the
// graphics backend (which uploads their coverage once). Each glyph has an id that is never
// reused, so a backend can key its texture atlas on it.

#include <cstdint>
#include <map>
#include <tuple>

#include "engine/ui/font.h"

namespace engine {

/// Glyph bitmaps by font, size and character, rasterised on first use.
class GlyphCache {
 public:
  /// Sizes are rounded to this fraction of a pixel so a slowly scaling label does not fill the
  /// cache with near-identical glyphs.
  static constexpr float kSizeStep = 0.25f;
  /// Past this many glyphs the cache starts afresh at the next `trim`.
  static constexpr std::size_t kMaxGlyphs = 4096;

  /// A rasterised glyph.
  struct Glyph {
    /// Unique for the process; a new rasterisation of the same character gets a new id.
    std::uint64_t id = 0;
    GlyphBitmap bitmap;
  };

  /// The glyph of `cp` in `font` at `size` pixels (rounded to kSizeStep). The reference stays
  /// valid until the next `trim` that clears the cache.
  const Glyph& get(const FontRef& font, float size, char32_t cp);
  /// Clears the cache when it has grown past kMaxGlyphs. Call between frames.
  void trim();
  /// Number of cached glyphs.
  std::size_t size() const { return glyphs_.size(); }

 private:
  using Key = std::tuple<const Font*, int, char32_t>;
  struct Entry {
    FontRef font;  // keeps the face alive as long as its glyphs are cached
    Glyph glyph;
  };
  std::map<Key, Entry> glyphs_;
};

}  // namespace engine
