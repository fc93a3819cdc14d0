#pragma once
// Turns the UI's draw list into textured quads in screen pixels: images (stretched, sliced or
// letterboxed) and text laid out glyph by glyph with the same font metrics the layout measured.

#include <vector>

#include "engine/render/glyph_cache.h"
#include "engine/render/render_frame.h"
#include "engine/ui/draw_item.h"

namespace engine {

/// Builds the quads of UI draw items; glyphs come from (and stay owned by) `glyphs`.
class UiQuadBuilder {
 public:
  explicit UiQuadBuilder(GlyphCache& glyphs) : glyphs_(glyphs) {}

  /// Appends the quads of one draw item, bottom first.
  void append(const DrawItem& item, std::vector<UiQuad>& out);

 private:
  /// The item's rectangle as a frame: a local point (x, y) in screen-sized pixels from its
  /// bottom-left corner maps to `origin + x * u + y * v`.
  struct Frame {
    Vec2 origin, u, v;
    float width = 0, height = 0;
    bool axis_aligned = false;
    Vec2 at(float x, float y) const { return origin + u * x + v * y; }
  };
  static bool frame_of(const DrawItem& item, Frame& f);
  static void push(const DrawItem& item, const Frame& f, Rect local, Rect uv,
                   std::vector<UiQuad>& out, SpriteRef sprite,
                   const GlyphCache::Glyph* glyph = nullptr);
  void append_image(const DrawItem& item, const Frame& f, std::vector<UiQuad>& out);
  void append_text(const DrawItem& item, const Frame& f, std::vector<UiQuad>& out);

  GlyphCache& glyphs_;
};

}  // namespace engine
