#pragma once
// Private to the OpenGL backend: the UI atlas, RGBA pages holding sprites and glyphs (glyphs as
// white with their coverage as alpha), so a whole UI usually draws with one texture.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_library.h"
#include "engine/render/glyph_cache.h"
#include "engine/render/render_frame.h"

namespace engine::gl {

// Pages of this many texels a side, at most this many pages, and sprites up to this
// size a side go into it (bigger ones get a texture of their own).
constexpr int kAtlasSize = 2048;
// A page starts this many rows tall and doubles when its shelves reach the bottom, up to
// kAtlasSize: the first screen needs a few glyphs (the game's menu about 100 rows), and every
// megabyte of a page costs the first frame over a millisecond to allocate and fill (a full page
// is 16 MB). Growing copies the page, which drivers do without a shader.
constexpr int kFirstPageRows = 128;
constexpr std::size_t kMaxAtlasPages = 3;
constexpr int kMaxAtlasSprite = 512;
// Texels of opaque white in the corner of every page.
constexpr int kWhiteBlock = 4;

// A rectangle of an atlas page; the image's pixels start one texel in, inside a border that
// repeats its edge so filtering never reaches a neighbour.
struct AtlasSlot {
  std::size_t page;
  int x, y, w, h;
};

/// Whether a sprite has pixels to show.
bool drawable(const SpriteRef& sprite);

/// The atlas: shelf-packed pages that start small and double as they fill, every slot keeping
/// its place; sprites too big for it get a texture of their own. Out of room, it starts afresh
/// with what the frame shows.
class GlUiAtlas {
 public:
  /// A sprite's place: in the atlas or in a texture of its own.
  struct SpriteEntry {
    std::weak_ptr<const Sprite> sprite;  // tells a freed sprite from a new one at one address
    bool in_atlas = false;
    AtlasSlot slot{};
    GLuint texture = 0;  // sprites too big for the atlas get a texture of their own
  };

  GlUiAtlas() = default;
  GlUiAtlas(const GlUiAtlas&) = delete;
  GlUiAtlas& operator=(const GlUiAtlas&) = delete;
  ~GlUiAtlas();

  /// Forgets sprites that are gone (their own textures freed; atlas slots are not reused).
  void drop_dead_sprites();
  /// Places every glyph and sprite of the quads that is not placed yet.
  void make_resident(const std::vector<UiQuad>& quads);
  /// Where a placed glyph is, or null (left out of a full atlas).
  const AtlasSlot* glyph(std::uint64_t id) const;
  /// Where a placed sprite is, or null.
  const SpriteEntry* sprite_entry(const SpriteRef& sprite) const;
  /// The texture of page `i`.
  GLuint page(std::size_t i) const { return pages_[i]; }
  /// A texture coordinate inside a slot (`uv` from 0 to 1 across the image).
  Vec2 uv_in(const AtlasSlot& slot, Vec2 uv) const;
  /// The opaque white corner of `texture` if it is a page (else of the first page): a plain
  /// colour quad then stays in the same batch. False without pages.
  bool white_texel(GLuint& texture, Vec2& uv) const;
  /// Sprites held (in the atlas or in a texture of their own).
  std::size_t sprite_count() const { return sprites_.size(); }

 private:
  /// A new page `rows` tall whose rows from `blank_from` on hold the blank texels (the rows
  /// above are left for a copy to fill).
  GLuint new_page(int rows, int blank_from = 0);
  /// Doubles the last page's height until `rows_needed` fit, keeping what it holds; false when
  /// the page is at full size or cannot grow.
  bool grow_last_page(int rows_needed);
  void reset_atlas();
  bool reserve(int w, int h, AtlasSlot& slot);
  bool place_glyph(const GlyphCache::Glyph& g);
  bool place_sprite(const SpriteRef& sprite);

  std::vector<GLuint> pages_;
  std::vector<int> page_rows_;  // the height of each page in texels (all are kAtlasSize wide)
  std::unordered_map<const Sprite*, SpriteEntry> sprites_;
  std::unordered_map<std::uint64_t, AtlasSlot> glyph_slots_;
  int pen_x_ = 0, pen_y_ = 0, shelf_ = 0;  // packing cursor on the last page
  bool warned_ = false;
  GLuint fbo_ = 0;          // framebuffer a grown page is copied into
  GLuint read_fbo_ = 0;     // framebuffer a page is copied from when it grows
  bool pages_grow_ = true;  // false once the driver could not copy a page
  std::vector<std::uint8_t> upload_;
};

}  // namespace engine::gl
