/*
 * Checks the list of items the UI hands over for drawing: what is in it, in what order, and with
 * which rectangles, colours and clipping. Each test builds a small tree of elements, runs a frame
 * so that the list is rebuilt, and then reads it. Changes made later need another frame before
 * they appear. The mask test also sends touches, because clipping has to limit input as well as
 * drawing.
 */
#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;

namespace {
// Reduces the list to object names, so order and content can be compared at once; an item with no
// object shows as "?".
std::vector<std::string> names(const std::vector<DrawItem>& items) {
  std::vector<std::string> out;
  for (const DrawItem& d : items) out.push_back(d.object ? d.object->name() : "?");
  return out;
}
}  // namespace

TEST(DrawList, HoldsEveryVisibleElementInDrawingOrder) {
  UIWorld u;
  Canvas& overlay = Canvas::create(u.w.scene, "Overlay");
  // Created before the other elements are added, yet it must be drawn last: the sort order decides
  // between canvases, not the order of creation.
  overlay.sort_order = 10;
  Image& cover =
      overlay.rect_transform().create_child("Cover").game_object().add_component<Image>();
  cover.rect_transform().stretch_to_parent();
  cover.color = {0, 0, 0, 1};

  Image& panel = u.image("Panel", {0, 0, 1080, 1000});
  panel.sprite = SpriteFactory::rounded_rect(64, 64, 16);
  // Three separate reasons to be left out: an inactive object, a disabled image and a colour with
  // zero alpha.
  u.image("Hidden", {0, 0, 10, 10}).game_object().set_active(false);
  u.image("Off", {0, 0, 10, 10}).set_enabled(false);
  u.image("Clear", {0, 0, 10, 10}).color.a = 0;
  Text& title =
      u.box("Title", {40, 900, 600, 80}, &panel.game_object()).game_object().add_component<Text>();
  title.text = "Options";
  title.font_size = 48;
  title.alignment = TextAlignment::MIDDLE_CENTER;
  u.box("Empty", {0, 0, 10, 10}).game_object().add_component<Text>();  // no text: nothing to draw
  u.image("Badge", {1000, 900, 60, 60});
  // Twice the 1080 x 1920 canvas in both directions, so the scale is 2 and the list holds screen
  // pixels: the 1080 x 1000 panel comes out as 2160 x 2000.
  u.w.scene.service<Screen>().set_size(2160, 3840);
  u.w.run_frames(1);

  const auto& items = u.ui().draw_list();
  EXPECT_EQ(names(items), (std::vector<std::string>{"Panel", "Title", "Badge", "Cover"}));
  // The numbering runs on across canvases, so the overlay's cover gets 3 and does not start again
  // from 0.
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].order, static_cast<int>(i));
  EXPECT_EQ(items[0].kind, DrawItem::Kind::IMAGE);
  EXPECT_EQ(items[0].sprite->name, "rounded_rect");
  EXPECT_EQ(items[0].rect, (Rect{0, 0, 2160, 2000}));
  EXPECT_EQ(items[1].kind, DrawItem::Kind::TEXT);
  EXPECT_EQ(items[1].text, "Options");
  EXPECT_FLOAT_EQ(items[1].font_size, 96) << "48 canvas units on a canvas scaled by 2";
  EXPECT_EQ(items[1].alignment, TextAlignment::MIDDLE_CENTER);
  ASSERT_TRUE(items[1].font);
  EXPECT_EQ(items[3].canvas_sort_order, 10);
  EXPECT_EQ(items[3].rect, (Rect{0, 0, 2160, 3840}));
  // Corner 2 is the one diagonally opposite the origin.
  EXPECT_EQ(items[3].corners[2], Vec2(2160, 3840));

  const std::string text = u.ui().describe();
  EXPECT_NE(
      text.find(
          "#0 Canvas/Panel image rect=(0.0, 0.0, 2160.0 x 2000.0) color=(1.00, 1.00, 1.00, 1.00) "
          "sprite=rounded_rect\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("#1 Canvas/Panel/Title text rect="), std::string::npos) << text;
  EXPECT_NE(text.find("text=\"Options\" size=96.0"), std::string::npos) << text;
}

TEST(DrawList, ColoursCarryTheTintAndTheGroupAlphas) {
  UIWorld u;
  GameObject& screen = u.box("Screen", {0, 0, 1080, 1920}).game_object();
  screen.add_component<CanvasGroup>().alpha = 0.5f;
  GameObject& panel = u.box("Panel", {0, 0, 500, 500}, &screen).game_object();
  panel.add_component<CanvasGroup>().alpha = 0.5f;
  // Sits below two groups of 0.5 each, so its own alpha of 0.8 is drawn as 0.8 x 0.25 = 0.2. The
  // tint halves red from 1 to 0.5 and leaves alpha alone.
  Image& inner = u.image("Inner", {0, 0, 10, 10}, &panel);
  inner.color = {1, 1, 1, 0.8f};
  inner.set_tint({0.5f, 0.5f, 0.5f, 1});
  GameObject& popup = u.box("Popup", {0, 0, 10, 10}, &panel).game_object();
  auto& own = popup.add_component<CanvasGroup>();
  own.ignore_parent_groups = true;
  own.alpha = 0.9f;
  u.image("PopupImage", {0, 0, 10, 10}, &popup);
  u.w.run_frames(1);
  const auto& items = u.ui().draw_list();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NEAR(items[0].color.a, 0.8f * 0.25f, 1e-6f);
  EXPECT_NEAR(items[0].color.r, 0.5f, 1e-6f);
  // The image reports the same colour it was drawn with, group alphas included.
  EXPECT_NEAR(inner.drawn_color().a, items[0].color.a, 1e-6f);
  EXPECT_NEAR(items[1].color.a, 0.9f, 1e-6f) << "a group that ignores its parents";
  // Inner is now multiplied by zero and drops out, while PopupImage stays because its group
  // ignores the ones above.
  screen.get_component<CanvasGroup>()->alpha = 0;
  u.w.run_frames(1);
  EXPECT_EQ(u.ui().draw_list().size(), 1u)
      << "a fully transparent group draws nothing but what ignores it";
}

TEST(DrawList, AMaskClipsDrawingAndTouches) {
  UIWorld u;
  GameObject& viewport = u.box("Viewport", {100, 100, 400, 400}).game_object();
  viewport.add_component<RectMask>();
  // Positions are relative to the viewport, so the page spans x 400 to 800 on the canvas. The mask
  // ends at 500, which leaves 400 to 500 visible.
  Recorder& page = u.recorder("Page", {300, 0, 400, 400}, &viewport);  // half inside
  u.image("Gone", {600, 0, 100, 100}, &viewport);                      // wholly outside
  u.w.run_frames(1);
  const auto& items = u.ui().draw_list();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].clipped);
  EXPECT_EQ(items[0].clip_rect, (Rect{100, 100, 400, 400}));
  // x 450 is in the visible strip and must reach the page; 650 is still on the page but beyond the
  // mask, so the journal holds the first touch alone.
  u.press({450, 200});
  u.release({450, 200});
  u.press({650, 200});  // on the page but outside the mask
  u.release({650, 200});
  EXPECT_EQ(u.journal, (std::vector<std::string>{"Page down 0", "Page up 0", "Page click 0"}));
  EXPECT_EQ(page.seen.size(), 3u);
}
