/*
 * Lays out small canvases, runs a frame and checks the quads the renderer gets for them: corners,
 * texture coordinates, colours, clip rects and glyphs. Boxes are placed in canvas units while
 * quads come out in screen pixels, so the expected numbers are half of those put in. The last test
 * uses the glyph cache on its own, without a scene, to check sharing, trimming and ids.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_quad_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "test_world.h"

using namespace engine;

namespace {

/// A canvas on a 540 x 960 screen: half the reference resolution, so a canvas unit is 0.5 px.
struct UiScene {
  TestWorld w;
  // A member initialiser, so that the screen has its size before the canvas is created on it. It
  // uses the world, which therefore has to be declared first.
  Canvas& canvas = [this]() -> Canvas& {
    w.scene.service<Screen>().set_size(540, 960);
    return Canvas::create(w.scene, "Canvas");
  }();

  /// A box at canvas units (x, y) from the canvas's bottom-left.
  RectTransform& box(const std::string& name, Rect r) {
    RectTransform& rt = canvas.rect_transform().create_child(name);
    // With both anchors on the same corner the size delta is the full size, and with the pivot at
    // zero the position is the box's own bottom-left.
    rt.set_anchors({0, 0}, {0, 0});
    rt.set_pivot({0, 0});
    rt.set_size_delta({r.width, r.height});
    rt.set_anchored_position({r.x, r.y});
    return rt;
  }
  std::vector<UiQuad> quads() {
    // The frame lets newly added components take part before the quads are built. The result is a
    // copy, so a test can hold it against that of a later call.
    w.run_frames(1);
    return w.scene.service<Renderer>().build_frame().ui;
  }
};

Rect bounds(const std::vector<UiQuad>& quads) {
  // Starts inside out, so the first corner replaces all four values. An empty list stays that way
  // and comes back with a negative width and height.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const UiQuad& q : quads)
    for (Vec2 c : q.corners) {
      x0 = std::min(x0, c.x);
      y0 = std::min(y0, c.y);
      x1 = std::max(x1, c.x);
      y1 = std::max(y1, c.y);
    }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

TEST(UiQuads, AnImageCoversItsScreenRectWithItsColour) {
  UiScene s;
  Image& img = s.box("Panel", {100, 200, 400, 300}).game_object().add_component<Image>();
  img.color = {1, 0, 0, 0.5f};
  const auto q = s.quads();
  ASSERT_EQ(q.size(), 1u);
  // The corners run bottom-left, top-left, top-right, bottom-right. Here (100, 200) halves to (50,
  // 100), and the opposite corner at (500, 500) to (250, 250).
  EXPECT_EQ(q[0].corners[0], Vec2(50, 100));
  EXPECT_EQ(q[0].corners[2], Vec2(250, 250));
  EXPECT_EQ(q[0].color, img.color);
  // Without a sprite or a glyph the quad is a plain fill in the image's colour.
  EXPECT_EQ(q[0].sprite, nullptr);
  EXPECT_EQ(q[0].glyph, nullptr);
  EXPECT_EQ(q[0].uv[1], Vec2(0, 0)) << "top-left corner samples the first texture row";
  EXPECT_EQ(q[0].uv[3], Vec2(1, 1));
}

TEST(UiQuads, ASlicedImageKeepsItsCornersAtCanvasScale) {
  UiScene s;
  Image& img = s.box("Button", {0, 0, 400, 200}).game_object().add_component<Image>();
  img.sprite = SpriteFactory::rounded_rect(64, 64, 20);
  img.type = Image::Type::SLICED;
  const int border = img.sprite->border.left;
  ASSERT_GT(border, 0);
  const auto q = s.quads();
  // Three columns by three rows: four corners, four edges and the middle.
  ASSERT_EQ(q.size(), 9u);
  // Bottom-left cell: the border in canvas units, half that in pixels on this screen.
  EXPECT_FLOAT_EQ(q[0].corners[3].x - q[0].corners[0].x, border * 0.5f);
  // The texture share depends on the sprite alone, border over 64 texels, and is not halved as the
  // width on the screen is.
  EXPECT_FLOAT_EQ(q[0].uv[3].x, static_cast<float>(border) / 64);
  EXPECT_EQ(bounds(q), (Rect{0, 0, 200, 100}));
}

TEST(UiQuads, ASlicedImageTooSmallForItsBordersShrinksThem) {
  UiScene s;
  Image& img = s.box("Pill", {0, 0, 20, 20}).game_object().add_component<Image>();
  img.sprite = SpriteFactory::rounded_rect(64, 64, 20);
  img.type = Image::Type::SLICED;
  const auto q = s.quads();
  // The box of 20 units is 10 pixels wide. Borders kept at full size would cross each other and
  // push cells past its edges.
  EXPECT_EQ(bounds(q), (Rect{0, 0, 10, 10})) << "nothing spills out of the rectangle";
}

TEST(UiQuads, PreserveAspectLetterboxesAboutTheCentre) {
  UiScene s;
  Image& img = s.box("Icon", {0, 0, 400, 200}).game_object().add_component<Image>();
  img.sprite = SpriteFactory::solid(10, 10);
  img.preserve_aspect = true;
  const auto q = s.quads();
  ASSERT_EQ(q.size(), 1u);
  // The box is 200 by 100 pixels and the sprite is square, so it gets the shorter side, 100. The
  // 100 left over are split evenly, which puts x at 50.
  EXPECT_EQ(bounds(q), (Rect{50, 0, 100, 100}));
}

TEST(UiQuads, TextSitsWhereItsAlignmentSays) {
  struct Case {
    TextAlignment alignment;
    const char* name;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;    // -1 bottom, 0 middle, 1 top
  };
  const Case cases[] = {
      {TextAlignment::UPPER_LEFT, "upper left", -1, 1},
      {TextAlignment::MIDDLE_CENTER, "middle centre", 0, 0},
      {TextAlignment::LOWER_RIGHT, "lower right", 1, -1},
      {TextAlignment::UPPER_RIGHT, "upper right", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiScene s;
    Text& t = s.box("Label", {200, 400, 800, 400}).game_object().add_component<Text>();
    t.text = "Hello";
    t.font_size = 80;
    t.alignment = c.alignment;
    const auto q = s.quads();
    ASSERT_EQ(q.size(), 5u);
    for (const UiQuad& g : q) {
      ASSERT_NE(g.glyph, nullptr);
      EXPECT_EQ(g.color, t.color);
    }
    const Rect rect{100, 200, 400, 200};  // the label in screen pixels
    const Rect b = bounds(q);
    // One pixel of slack on each side, as glyph edges need not meet the box exactly.
    EXPECT_GE(b.x, rect.x - 1);
    EXPECT_LE(b.x_max(), rect.x_max() + 1);
    EXPECT_GE(b.y, rect.y - 1);
    EXPECT_LE(b.y_max(), rect.y_max() + 1);
    // Distances from the ink to the edges of the label; the alignment decides which of them must
    // be small and which must match.
    const float left_gap = b.x - rect.x, right_gap = rect.x_max() - b.x_max();
    const float bottom_gap = b.y - rect.y, top_gap = rect.y_max() - b.y_max();
    if (c.horizontal < 0) {
      EXPECT_LT(left_gap, 8);
    }
    if (c.horizontal > 0) {
      EXPECT_LT(right_gap, 8);
    }
    if (c.horizontal == 0) {
      // The width of the text depends on the font, so centring is checked by comparing the two
      // gaps with each other, not with a fixed number.
      EXPECT_NEAR(left_gap, right_gap, 6);
    }
    // Glyph boxes stop at the ink; the line box adds the font's ascent and descent around it.
    if (c.vertical > 0) {
      EXPECT_LT(top_gap, 20);
    }
    if (c.vertical < 0) {
      EXPECT_LT(bottom_gap, 20);
    }
    if (c.vertical == 0) {
      EXPECT_NEAR(top_gap, bottom_gap, 12);
    }
  }
}

TEST(UiQuads, LinesStepDownByTheLineHeightAndGlyphsAreShared) {
  UiScene s;
  Text& t = s.box("Label", {0, 0, 1000, 1000}).game_object().add_component<Text>();
  // The same letter on both lines, so both can share one glyph. The line break makes no quad:
  // three characters give two.
  t.text = "A\nA";
  t.font_size = 100;
  const auto q = s.quads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].glyph, q[1].glyph) << "one rasterised glyph serves both";
  const float step = t.resolved_font().line_height(50);  // 100 canvas units on a half-size screen
  // Positive because y grows upwards and the second line lies below the first. The tolerance
  // leaves room for rounding to whole pixels.
  EXPECT_NEAR(q[0].corners[0].y - q[1].corners[0].y, step, 1.01f);
  EXPECT_FLOAT_EQ(q[0].corners[0].x, q[1].corners[0].x);
  const auto again = s.quads();
  EXPECT_EQ(again[0].glyph->id, q[0].glyph->id) << "kept across frames";
}

TEST(UiQuads, MaskedItemsCarryTheirClipRect) {
  UiScene s;
  RectTransform& viewport = s.box("Viewport", {0, 0, 200, 200});
  viewport.game_object().add_component<RectMask>();
  RectTransform& item = viewport.create_child("Item");
  item.set_anchors({0, 0}, {0, 0});
  item.set_pivot({0, 0});
  // Twice as wide as the viewport, so the item's own rectangle cannot be mistaken for the clip:
  // that is the viewport's 200 units, 100 pixels.
  item.set_size_delta({400, 100});
  item.set_anchored_position({0, 0});
  item.game_object().add_component<Image>();
  const auto q = s.quads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_TRUE(q[0].clipped);
  EXPECT_EQ(q[0].clip_rect, (Rect{0, 0, 100, 100}));
}

TEST(GlyphCache, SameGlyphSameEntryAndATrimStartsAfresh) {
  GlyphCache cache;
  const FontRef font = Font::default_font();
  // Held across further lookups and still read afterwards, so adding glyphs must not move the
  // entries already there.
  const auto& a = cache.get(font, 32, U'a');
  EXPECT_EQ(&cache.get(font, 32.05f, U'a'), &a) << "sizes a hair apart share a glyph";
  EXPECT_NE(cache.get(font, 40, U'a').id, a.id);
  EXPECT_GT(a.bitmap.width, 0);
  EXPECT_EQ(cache.get(font, 32, U' ').bitmap.width, 0) << "a space has no ink";
  // Copied out because the reference may not be used once a trim has emptied the cache.
  const std::uint64_t old_id = a.id;
  cache.trim();
  EXPECT_EQ(cache.get(font, 32, U'a').id, old_id) << "a small cache is kept";
  // Runs through distinct characters, at a small size to keep it cheap, until the cache is one
  // over its limit. It ends only because each new character adds an entry, whether or not the font
  // can draw it.
  for (char32_t c = 0x4E00; cache.size() <= GlyphCache::kMaxGlyphs; ++c) cache.get(font, 8, c);
  cache.trim();
  // Past the limit a trim drops everything, not just the surplus, so glyphs handed out earlier are
  // gone as well.
  EXPECT_EQ(cache.size(), 0u);
  // The same glyph made again gets a new id, so whoever kept something under the old id cannot
  // take the new entry for it.
  EXPECT_NE(cache.get(font, 32, U'a').id, old_id) << "ids are never reused";
}
