/*
 * Lays out each UI draw item in local pixels from its bottom-left corner, then maps the result to
 * the screen through the item's own axes, so rotated items need no special path. `append()` works
 * out that frame once and hands it to the image or the text branch, and both emit their quads
 * through `push()`, which drops empty ones. Local y runs up while texture v runs down, so the two
 * are flipped against each other throughout. Text quads keep pointers to glyphs in the shared
 * cache, which has to hold them until the quads are drawn.
 */
#include "engine/render/ui_quad_builder.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/utf8.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
constexpr float kEpsilon = 1e-4f;
}  // namespace

bool UiQuadBuilder::frame_of(const DrawItem& item, Frame& f) {
  // The top-right corner is not read: it is taken to follow from the other three, as in any
  // parallelogram.
  const Vec2 bl = item.corners[0], tl = item.corners[1], br = item.corners[3];
  f.width = length(br - bl);
  f.height = length(tl - bl);
  // A side this short gives no usable direction and could divide by zero below, so the item yields
  // no quads.
  if (f.width < kEpsilon || f.height < kEpsilon) return false;
  f.origin = bl;
  f.u = (br - bl) / f.width;
  f.v = (tl - bl) / f.height;
  // The sign tests rule out mirrored and half-turned items, whose axes are also parallel to the
  // screen's.
  f.axis_aligned =
      std::abs(f.u.y) < kEpsilon && std::abs(f.v.x) < kEpsilon && f.u.x > 0 && f.v.y > 0;
  return true;
}

void UiQuadBuilder::push(const DrawItem& item, const Frame& f, Rect local, Rect uv,
                         std::vector<UiQuad>& out, SpriteRef sprite,
                         const GlyphCache::Glyph* glyph) {
  // Sliced images rely on this: a border of 0 makes a row or column of empty cells, which vanish
  // here.
  if (local.width <= 0 || local.height <= 0) return;
  UiQuad q;
  q.corners = {f.at(local.x, local.y), f.at(local.x, local.y_max()),
               f.at(local.x_max(), local.y_max()), f.at(local.x_max(), local.y)};
  // uv.y is the top edge: texture rows run top to bottom.
  q.uv = {Vec2(uv.x, uv.y_max()), Vec2(uv.x, uv.y), Vec2(uv.x_max(), uv.y),
          Vec2(uv.x_max(), uv.y_max())};
  q.color = item.color;
  q.sprite = std::move(sprite);
  q.glyph = glyph;
  q.clipped = item.clipped;
  q.clip_rect = item.clip_rect;
  out.push_back(std::move(q));
}

void UiQuadBuilder::append(const DrawItem& item, std::vector<UiQuad>& out) {
  Frame f;
  if (!frame_of(item, f)) return;
  if (item.kind == DrawItem::Kind::IMAGE)
    append_image(item, f, out);
  else
    append_text(item, f, out);
}

void UiQuadBuilder::append_image(const DrawItem& item, const Frame& f, std::vector<UiQuad>& out) {
  const Sprite* s = item.sprite.get();
  const bool has_pixels = s && s->width > 0 && s->height > 0;
  if (!has_pixels) {
    // Neither sprite nor glyph is set, which marks the quad as plain colour.
    push(item, f, {0, 0, f.width, f.height}, {0, 0, 1, 1}, out, nullptr);
    return;
  }
  const float sw = static_cast<float>(s->width), sh = static_cast<float>(s->height);
  const Sprite::Border& b = s->border;
  const bool sliced = item.image_type == Image::Type::SLICED &&
                      (b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0);
  if (!sliced) {
    Rect r{0, 0, f.width, f.height};
    if (item.preserve_aspect) {
      // Letterboxed about the centre: the sprite keeps its shape inside the rectangle.
      const float aspect = sw / sh;
      // A square sprite in a 200 by 100 rectangle: 2 > 1, so the width becomes 100 and x becomes
      // 50, leaving equal bars at the sides.
      if (f.width / f.height > aspect) {
        r.width = f.height * aspect;
        r.x = (f.width - r.width) / 2;
      } else {
        r.height = f.width / aspect;
        r.y = (f.height - r.height) / 2;
      }
    }
    push(item, f, r, {0, 0, 1, 1}, out, item.sprite);
    return;
  }

  // The border keeps its size in canvas units (one sprite pixel each), so it scales with the
  // canvas; where the rectangle is too small for two borders they shrink together.
  float scale = 1;
  if (item.object)
    if (const auto* rt = item.object->get_component<RectTransform>();
        rt && rt->rect().width > kEpsilon)
      scale = f.width / rt->rect().width;
  float l = static_cast<float>(b.left) * scale, r = static_cast<float>(b.right) * scale;
  float bo = static_cast<float>(b.bottom) * scale, t = static_cast<float>(b.top) * scale;
  // Borders of 20 and 20 in a width of 30 give k = 0.75, so each becomes 15 and the middle column
  // has no width left.
  if (l + r > f.width) {
    const float k = f.width / (l + r);
    l *= k;
    r *= k;
  }
  if (bo + t > f.height) {
    const float k = f.height / (bo + t);
    bo *= k;
    t *= k;
  }
  const float xs[4] = {0, l, f.width - r, f.width};
  const float ys[4] = {0, bo, f.height - t, f.height};
  // Texture cuts come from the sprite's own border, not the scaled one: 8 pixels of a 32-pixel
  // sprite stay at 0.25 however small the border is drawn.
  const float us[4] = {0, static_cast<float>(b.left) / sw, 1 - static_cast<float>(b.right) / sw, 1};
  // Texture v runs downwards: the bottom edge of the rectangle is v = 1.
  const float vs[4] = {1, 1 - static_cast<float>(b.bottom) / sh, static_cast<float>(b.top) / sh, 0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      push(item, f, {xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]},
           {us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]}, out, item.sprite);
}

void UiQuadBuilder::append_text(const DrawItem& item, const Frame& f, std::vector<UiQuad>& out) {
  if (!item.font || item.text.empty() || item.font_size <= 0) return;
  const Font& font = *item.font;
  const float size = item.font_size;
  const int lines = Font::line_count(item.text);
  const float block = font.text_height(lines, size, item.line_spacing);
  const float step = font.line_height(size) * item.line_spacing;

  // `top` is the height of the text block's upper edge above the rectangle's bottom; upper
  // alignments keep this value.
  float top = f.height;
  switch (item.alignment) {
    case TextAlignment::MIDDLE_LEFT:
    case TextAlignment::MIDDLE_CENTER:
    case TextAlignment::MIDDLE_RIGHT:
      // A block of 40 in a height of 100 gives 70, which leaves 30 above and 30 below. A block
      // taller than the rectangle sticks out equally at both ends.
      top = (f.height + block) / 2;
      break;
    case TextAlignment::LOWER_LEFT:
    case TextAlignment::LOWER_CENTER:
    case TextAlignment::LOWER_RIGHT:
      top = block;
      break;
    default:
      break;
  }
  // Snapping pens and baselines to whole screen pixels keeps glyphs as sharp as they were
  // rasterised; it only makes sense while the label is not rotated.
  auto snap_x = [&](float x) {
    // The rounding is done in screen space and then taken back to local: origin 10.3 and x 5 give
    // 15 - 10.3 = 4.7, which lands on pixel 15.
    return f.axis_aligned ? std::round(f.origin.x + x) - f.origin.x : x;
  };
  auto snap_y = [&](float y) {
    return f.axis_aligned ? std::round(f.origin.y + y) - f.origin.y : y;
  };

  std::string_view rest = item.text;
  for (int line = 0; line < lines; ++line) {
    const auto nl = rest.find('\n');
    // On the last line `nl` is npos, and `substr` then takes all that is left.
    const std::string_view text = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);

    const float width = font.line_width(text, size);
    float x = 0;
    switch (item.alignment) {
      case TextAlignment::UPPER_CENTER:
      case TextAlignment::MIDDLE_CENTER:
      case TextAlignment::LOWER_CENTER:
        x = (f.width - width) / 2;
        break;
      case TextAlignment::UPPER_RIGHT:
      case TextAlignment::MIDDLE_RIGHT:
      case TextAlignment::LOWER_RIGHT:
        x = f.width - width;
        break;
      default:
        break;
    }
    // Each baseline is worked out from `top` and the line number, so the rounding of one line does
    // not carry over to the next.
    const float baseline = snap_y(top - font.ascent(size) - static_cast<float>(line) * step);
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
      // Read before `decode_next`, which moves `i` past the character. The first character of a
      // line has no neighbour to kern against.
      const bool first = i == 0;
      const char32_t cp = utf8::decode_next(text, i);
      if (!first) x += font.kerning(previous, cp, size);
      previous = cp;
      const GlyphCache::Glyph& g = glyphs_.get(item.font, size, cp);
      const GlyphBitmap& bm = g.bitmap;
      // A character without pixels, such as a space, adds no quad but still moves the pen below.
      if (bm.width > 0 && bm.height > 0) {
        // Only the drawn position is snapped; `x` keeps its fraction. From origin 0, advances of
        // 7.4 put pens at 0, 7 and 15, where rounding each advance would give 0, 7 and 14.
        const float left = snap_x(x) + static_cast<float>(bm.x_offset);
        // `y_offset` counts downwards from the baseline: -12 with a height of 14 puts the top 12
        // above it and the bottom 2 below.
        const float glyph_top = baseline - static_cast<float>(bm.y_offset);
        push(item, f,
             {left, glyph_top - static_cast<float>(bm.height), static_cast<float>(bm.width),
              static_cast<float>(bm.height)},
             {0, 0, 1, 1}, out, nullptr, &g);
      }
      x += font.advance(cp, size);
    }
  }
}

}  // namespace engine
