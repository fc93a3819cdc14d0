#include "engine/render/gl_ui_atlas.h"

#include <algorithm>
#include <array>

#include "engine/core/log.h"

namespace engine::gl {

bool drawable(const SpriteRef& sprite) {
  return sprite && sprite->width > 0 && sprite->height > 0 &&
         sprite->pixels().size() ==
             static_cast<std::size_t>(sprite->width) * static_cast<std::size_t>(sprite->height) * 4;
}

GlUiAtlas::~GlUiAtlas() {
  for (auto& [key, s] : sprites_)
    if (s.texture) glDeleteTextures(1, &s.texture);
  if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (read_fbo_) glDeleteFramebuffers(1, &read_fbo_);
}

const AtlasSlot* GlUiAtlas::glyph(std::uint64_t id) const {
  auto it = glyph_slots_.find(id);
  return it == glyph_slots_.end() ? nullptr : &it->second;
}

Vec2 GlUiAtlas::uv_in(const AtlasSlot& slot, Vec2 uv) const {
  // Page heights are powers of two, so a texel's coordinate is the same exact number whatever
  // the page has grown to.
  const float inv_u = 1.0f / static_cast<float>(kAtlasSize);
  const float inv_v = 1.0f / static_cast<float>(page_rows_[slot.page]);
  return {(static_cast<float>(slot.x) + uv.x * static_cast<float>(slot.w)) * inv_u,
          (static_cast<float>(slot.y) + uv.y * static_cast<float>(slot.h)) * inv_v};
}

bool GlUiAtlas::white_texel(GLuint& texture, Vec2& uv) const {
  if (pages_.empty()) return false;
  auto page = std::find(pages_.begin(), pages_.end(), texture);
  if (page == pages_.end()) page = pages_.begin();
  texture = *page;
  const float mid = 0.5f * static_cast<float>(kWhiteBlock);
  const int rows = page_rows_[static_cast<std::size_t>(page - pages_.begin())];
  uv = {mid / static_cast<float>(kAtlasSize), mid / static_cast<float>(rows)};
  return true;
}

GLuint GlUiAtlas::new_page(int rows, int blank_from) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Transparent white, so glyph edges filter towards white and not towards black, uploaded in
  // bands from one small buffer. Uploaded rather than cleared through a framebuffer: a page
  // that a pending draw writes to makes the next upload_ wait for that draw, and the first frame
  // would wait for its own meshes.
  constexpr int kBandRows = 32;
  const std::array<std::uint8_t, 4> blank = {255, 255, 255, 0};
  if (upload_.size() < static_cast<std::size_t>(kAtlasSize) * kBandRows * 4)
    upload_.resize(static_cast<std::size_t>(kAtlasSize) * kBandRows * 4);
  for (std::size_t i = 0; i < upload_.size(); i += 4)
    std::copy(blank.begin(), blank.end(), upload_.begin() + static_cast<std::ptrdiff_t>(i));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int y = blank_from; y < rows; y += kBandRows)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, kAtlasSize, std::min(kBandRows, rows - y), GL_RGBA,
                    GL_UNSIGNED_BYTE, upload_.data());
  // The corner block is opaque white, for plain colour quads in the same batch as the rest.
  if (blank_from == 0) {
    std::fill(upload_.begin(), upload_.begin() + std::ptrdiff_t{kWhiteBlock} * kWhiteBlock * 4,
              255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, std::min(kWhiteBlock, rows), GL_RGBA,
                    GL_UNSIGNED_BYTE, upload_.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

bool GlUiAtlas::grow_last_page(int rows_needed) {
  const int old_rows = page_rows_.back();
  if (!pages_grow_ || old_rows >= kAtlasSize) return false;
  int rows = old_rows;
  while (rows < rows_needed && rows < kAtlasSize) rows *= 2;
  rows = std::min(rows, kAtlasSize);
  if (rows < rows_needed) return false;
  const GLuint grown = new_page(rows, old_rows);
  // The old rows move over as they are, so every slot keeps its place and its texels.
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  if (!read_fbo_) glGenFramebuffers(1, &read_fbo_);
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pages_.back(),
                         0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, grown, 0);
  const bool ok = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                  glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, kAtlasSize, old_rows, 0, 0, kAtlasSize, old_rows, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (!ok) {
    pages_grow_ = false;
    glDeleteTextures(1, &grown);
    return false;
  }
  glDeleteTextures(1, &pages_.back());
  pages_.back() = grown;
  page_rows_.back() = rows;
  return true;
}

void GlUiAtlas::reset_atlas() {
  glyph_slots_.clear();
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.in_atlas)
      it = sprites_.erase(it);
    else
      ++it;
  }
  if (!pages_.empty()) {
    glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
    pages_.clear();
    page_rows_.clear();
  }
}

bool GlUiAtlas::reserve(int w, int h, AtlasSlot& slot) {
  // Shelf packing; each image gets a one-texel border of its own plus a texel of space.
  const int need_w = w + 3, need_h = h + 3;
  if (w <= 0 || h <= 0 || need_w > kAtlasSize || need_h > kAtlasSize) return false;
  // A new page is as small as the image allows (or full size where pages_ cannot grow).
  auto start_page = [&] {
    int rows = kFirstPageRows;
    while (rows < need_h) rows *= 2;
    if (!pages_grow_) rows = kAtlasSize;
    pages_.push_back(new_page(rows));
    page_rows_.push_back(rows);
    pen_x_ = kWhiteBlock;
    pen_y_ = 0;
    shelf_ = kWhiteBlock;
  };
  if (pages_.empty()) start_page();
  if (pen_x_ + need_w > kAtlasSize) {
    pen_x_ = 0;
    pen_y_ += shelf_;
    shelf_ = 0;
  }
  if (pen_y_ + need_h > page_rows_.back() && !grow_last_page(pen_y_ + need_h)) {
    if (pages_.size() >= kMaxAtlasPages) return false;
    start_page();
  }
  slot = {pages_.size() - 1, pen_x_ + 1, pen_y_ + 1, w, h};
  pen_x_ += need_w;
  shelf_ = std::max(shelf_, need_h);
  return true;
}

bool GlUiAtlas::place_glyph(const GlyphCache::Glyph& g) {
  const int w = g.bitmap.width, h = g.bitmap.height;
  AtlasSlot slot;
  if (!reserve(w, h, slot)) return false;
  upload_.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    upload_[i * 4] = upload_[i * 4 + 1] = upload_[i * 4 + 2] = 255;
    upload_[i * 4 + 3] = g.bitmap.coverage[i];
  }
  glBindTexture(GL_TEXTURE_2D, pages_[slot.page]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                  upload_.data());
  glyph_slots_.emplace(g.id, slot);
  return true;
}

bool GlUiAtlas::place_sprite(const SpriteRef& sprite) {
  const int w = sprite->width, h = sprite->height;
  SpriteEntry e;
  e.sprite = sprite;
  if (w <= kMaxAtlasSprite && h <= kMaxAtlasSprite) {
    if (!reserve(w, h, e.slot)) return false;
    e.in_atlas = true;
    // The image with a one-texel ring around it that repeats its edge.
    const int bw = w + 2, bh = h + 2;
    const std::vector<std::uint8_t>& rgba = sprite->pixels();
    upload_.resize(static_cast<std::size_t>(bw) * bh * 4);
    for (int y = 0; y < bh; ++y) {
      const int sy = std::clamp(y - 1, 0, h - 1);
      for (int x = 0; x < bw; ++x) {
        const int sx = std::clamp(x - 1, 0, w - 1);
        std::copy_n(&rgba[(static_cast<std::size_t>(sy) * w + sx) * 4], 4,
                    &upload_[(static_cast<std::size_t>(y) * bw + x) * 4]);
      }
    }
    glBindTexture(GL_TEXTURE_2D, pages_[e.slot.page]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.slot.x - 1, e.slot.y - 1, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                    upload_.data());
  } else {
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprite->pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  sprites_[sprite.get()] = std::move(e);
  return true;
}

const GlUiAtlas::SpriteEntry* GlUiAtlas::sprite_entry(const SpriteRef& sprite) const {
  auto it = sprites_.find(sprite.get());
  if (it == sprites_.end() || it->second.sprite.lock() != sprite) return nullptr;
  return &it->second;
}

void GlUiAtlas::drop_dead_sprites() {
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.sprite.expired()) {
      // An atlas slot is not reused; the space comes back when the atlas starts afresh.
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlUiAtlas::make_resident(const std::vector<UiQuad>& quads) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool full = false;
    for (const UiQuad& q : quads) {
      if (q.glyph) {
        if (!glyph_slots_.count(q.glyph->id) && !place_glyph(*q.glyph)) full = true;
      } else if (drawable(q.sprite) && !sprite_entry(q.sprite)) {
        if (auto it = sprites_.find(q.sprite.get()); it != sprites_.end()) {
          // Another sprite now lives at the address of one that is gone.
          if (it->second.texture) glDeleteTextures(1, &it->second.texture);
          sprites_.erase(it);
        }
        if (!place_sprite(q.sprite)) full = true;
      }
    }
    if (!full) return;
    // Out of room: start the atlas afresh with only what this frame shows.
    if (attempt == 0) reset_atlas();
  }
  if (!warned_) {
    warned_ = true;
    log().warning(
        "Renderer: this frame shows more text and images than the atlas holds; some is left out");
  }
}

}  // namespace engine::gl
