/*
 * Looks glyphs up by face, rounded size and character, and rasterises on a miss; trim empties the
 * whole map at once.
 */
#include "engine/render/glyph_cache.h"

#include <atomic>
#include <cmath>

namespace engine {

namespace {
std::atomic<std::uint64_t> next_glyph_id{1};
}  // namespace

const GlyphCache::Glyph& GlyphCache::get(const FontRef& font, float size, char32_t cp) {
  // The key and the rasterised size both use this count: 12.1 pixels gives 48 steps, so a 12-pixel
  // bitmap.
  const int steps = static_cast<int>(std::lround(size / kSizeStep));
  const Key key{font.get(), steps, cp};
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second.glyph;
  Entry e;
  e.font = font;
  e.glyph.id = next_glyph_id++;
  if (font) e.glyph.bitmap = font->rasterize(cp, static_cast<float>(steps) * kSizeStep);
  return glyphs_.emplace(key, std::move(e)).first->second.glyph;
}

void GlyphCache::trim() {
  if (glyphs_.size() > kMaxGlyphs) glyphs_.clear();
}

}  // namespace engine
