/*
 * Checks the layout arithmetic: how a screen size becomes a canvas scale, and how anchors, pivot,
 * anchored position and size delta become a rectangle on screen. Tests set these inputs on the
 * canvas of a UIWorld or its children and compare the outcome with worked numbers. Screen
 * rectangles are in pixels with the origin at the bottom left and y going up, while sizes, offsets
 * and anchored positions are in canvas units, each covering scale_factor() pixels. At 1080 x 1920
 * the default scale is 1 and the two coincide. The last test has a label's width follow its text
 * in the layout pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;

namespace {
// Compares with a tolerance because scaled floats are rarely exact. EXPECT and not ASSERT, so that
// one failure still reports the other sides; the text names the case, which a line number inside a
// loop cannot.
void expect_rect(Rect actual, Rect expected, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
  EXPECT_NEAR(actual.width, expected.width, eps) << what;
  EXPECT_NEAR(actual.height, expected.height, eps) << what;
}
void expect_vec2(Vec2 actual, Vec2 expected, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << what;
  EXPECT_NEAR(actual.y, expected.y, eps) << what;
}
}  // namespace

// The expected scale is the geometric mean of width / 1080 and height / 1920. At 1440 x 2560 both
// are 4/3; at 1080 x 2400 they are 1 and 1.25, which gives sqrt(1.25), about 1.118.
TEST(Canvas, ScaleFactorMatchesWidthAndHeightEqually) {
  struct Case {
    int w, h;
    float expected;
  } cases[] = {
      {1080, 1920, 1.0f},
      {2160, 3840, 2.0f},
      {540, 960, 0.5f},
      {1440, 2560, 4.0f / 3.0f},
      {1080, 2400, std::sqrt(1.25f)},                  // a taller phone
      {1920, 1080, std::sqrt(16.0f / 9 * 9.0f / 16)},  // landscape: (1920/1080)(1080/1920) = 1
      {2048, 1536, std::sqrt(2048.0f / 1080 * 1536.0f / 1920)},
  };
  for (const auto& c : cases) {
    UIWorld u;
    u.w.scene.service<Screen>().set_size(c.w, c.h);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_NEAR(u.canvas.scale_factor(), c.expected, 1e-4f) << what;
    // The canvas covers the screen: its rectangle in canvas units times the scale is the screen.
    expect_rect(u.canvas.rect_transform().screen_rect(), {0, 0, float(c.w), float(c.h)}, what,
                1e-2f);
    expect_vec2(u.canvas.rect_transform().size() * c.expected, {float(c.w), float(c.h)}, what,
                1e-2f);
  }
}

// EXPAND uses the smaller of the two ratios, so the whole 1080 x 1920 reference fits and the other
// axis gains units. At 1920 x 1080 the ratios are 1.78 and 0.5625, and the canvas becomes 1920 /
// 0.5625 = 3413.3 by 1080 / 0.5625 = 1920 units.
TEST(Canvas, ExpandFitsTheReferenceResolutionWhateverTheShape) {
  struct Case {
    int w, h;
    float expected;
    Vec2 canvas;  // the canvas's size in canvas units
  } cases[] = {
      {1080, 1920, 1.0f, {1080, 1920}},       {540, 960, 0.5f, {1080, 1920}},
      {1080, 2400, 1.0f, {1080, 2400}},        // a taller phone: room below and above
      {1920, 1080, 0.5625f, {3413.3f, 1920}},  // landscape: room at the sides
      {2048, 1536, 0.8f, {2560, 1920}},
  };
  for (const auto& c : cases) {
    UIWorld u;
    u.canvas.set_scale_mode(Canvas::ScaleMode::EXPAND);
    u.w.scene.service<Screen>().set_size(c.w, c.h);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_NEAR(u.canvas.scale_factor(), c.expected, 1e-4f) << what;
    // The wider tolerance of 0.1 is needed because 3413.3 in the table is rounded.
    expect_vec2(u.canvas.rect_transform().size(), c.canvas, what, 0.1f);
  }
}

TEST(Canvas, MatchAndAFixedScaleFactorCanBeChosen) {
  UIWorld u;
  u.w.scene.service<Screen>().set_size(1080, 2400);
  // Match 0 follows the width alone, 1080 / 1080 = 1; match 1 follows the height alone, 2400 /
  // 1920 = 1.25.
  u.canvas.set_match_width_or_height(0);
  EXPECT_NEAR(u.canvas.scale_factor(), 1.0f, 1e-5f);
  u.canvas.set_match_width_or_height(1);
  EXPECT_NEAR(u.canvas.scale_factor(), 1.25f, 1e-5f);
  // Setting a factor also switches the scale mode. The canvas is then the screen divided by 3:
  // 1080 / 3 = 360 and 2400 / 3 = 800 units.
  u.canvas.set_scale_factor(3);
  EXPECT_EQ(u.canvas.scale_mode(), Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
  EXPECT_FLOAT_EQ(u.canvas.scale_factor(), 3);
  expect_vec2(u.canvas.rect_transform().size(), {360, 800}, "fixed factor");
  // Zero is refused with a log line and the factor of 3 stays in force; the canvas size is the
  // screen divided by the factor, so zero has no meaning.
  u.canvas.set_scale_factor(0);
  EXPECT_FLOAT_EQ(u.canvas.scale_factor(), 3);
  EXPECT_TRUE(u.w.logged("scale factor 0.000000 is not positive"));
}

// On each axis the size is the anchor span times the parent's size plus size_delta, and the pivot
// stands at the anchored position measured from the anchors. For "stretched, shrunk and shifted"
// the width is 1080 - 100 = 980 and the pivot is at 540 + 10 = 550, so the left edge is 550 - 490
// = 60.
TEST(RectTransform, AnchorsPivotPositionAndSizeGiveTheScreenRect) {
  struct Case {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, anchored, size_delta;
    Rect expected;  // at 1080 x 1920
  } cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {440, 910, 200, 100}},
      {"centred, moved",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {100, -50},
       {200, 100},
       {540, 860, 200, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}, {10, 20, 200, 100}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, {870, 1810, 200, 100}},
      {"pivot at top centre",
       {0.5f, 1},
       {0.5f, 1},
       {0.5f, 1},
       {0, 0},
       {300, 60},
       {390, 1860, 300, 60}},
      {"full screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
      {"full width bar at the bottom",
       {0, 0},
       {1, 0},
       {0.5f, 0},
       {0, 0},
       {-40, 150},
       {20, 0, 1040, 150}},
      {"stretched, shrunk and shifted",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {10, 0},
       {-100, -200},
       {60, 100, 980, 1720}},
  };
  for (const auto& c : cases) {
    UIWorld u;
    RectTransform& rt = u.canvas.rect_transform().create_child("E");
    rt.set_anchors(c.anchor_min, c.anchor_max);
    rt.set_pivot(c.pivot);
    rt.set_size_delta(c.size_delta);
    rt.set_anchored_position(c.anchored);
    expect_rect(rt.screen_rect(), c.expected, c.name);
    expect_vec2(rt.anchored_position(), c.anchored, c.name);
    // On a canvas scaled by 2 the same layout covers twice the pixels.
    u.w.scene.service<Screen>().set_size(2160, 3840);
    const Rect r = c.expected;
    expect_rect(rt.screen_rect(), {r.x * 2, r.y * 2, r.width * 2, r.height * 2},
                std::string(c.name) + " x2");
    expect_vec2(rt.anchored_position(), c.anchored,
                std::string(c.name) + " x2 keeps its anchored position");
  }
}

TEST(RectTransform, WorldPositionsAndAnchoredPositionsAgree) {
  // The touch stick writes a finger's screen point as the knob's world position and measures the
  // knob against the base by anchored positions in the same anchor frame.
  UIWorld u;
  u.w.scene.service<Screen>().set_size(1440, 2560);  // scale 4/3
  RectTransform& area = u.canvas.rect_transform().create_child("Area");
  // Area is the lower-left quarter of the screen: 720 x 1280 px, or 540 x 960 units, with its
  // centre at (360, 640) px.
  area.set_anchors({0, 0}, {0.5f, 0.5f});
  area.set_size_delta({0, 0});
  area.set_anchored_position({0, 0});
  RectTransform& base = area.create_child("Base");
  RectTransform& knob = area.create_child("Knob");
  base.set_anchored_position({-50, 30});
  // Base and Knob share a parent and the same default anchors and pivot, so an equal world
  // position must read back as an equal anchored position.
  knob.transform().set_position(base.transform().position());
  expect_vec2(knob.anchored_position(), {-50, 30}, "knob on the base");
  const Vec3 finger{700, 1000, 0};
  knob.transform().set_position(finger);
  // One pixel is 1 / (4/3) = 0.75 units. Base stands at 360 - 50 * 4/3 = 293.3 and 640 + 30 * 4/3
  // = 680 px, so the knob ends at -50 + 406.7 * 0.75 = 255 and 30 + 320 * 0.75 = 270.
  const Vec2 expected =
      base.anchored_position() + (Vec2(finger) - Vec2(base.transform().position())) * 0.75f;
  expect_vec2(knob.anchored_position(), expected, "screen pixels become canvas units");
  knob.set_anchored_position({0, 0});
  expect_vec2(Vec2(knob.transform().position()), area.screen_rect().center(),
              "anchored (0,0) is the area's centre");
}

TEST(RectTransform, ChildrenKeepTheirAnchoredPositionsWhenTheScreenChanges) {
  UIWorld u;
  RectTransform& corner = u.canvas.rect_transform().create_child("Close");
  corner.set_anchors({1, 1}, {1, 1});
  corner.set_pivot({1, 1});
  corner.set_size_delta({100, 100});
  corner.set_anchored_position({-20, -20});
  RectTransform& panel = u.canvas.rect_transform().create_child("Panel");
  panel.stretch_to_parent();
  RectTransform& label = panel.create_child("Label");
  label.set_anchors({0.5f, 0}, {0.5f, 0});
  label.set_pivot({0.5f, 0});
  label.set_anchored_position({0, 40});
  label.set_size_delta({300, 50});

  u.w.scene.service<Screen>().set_size(1080, 2400);  // scale sqrt(1.25); canvas 966 x 2147 units
  const float s = std::sqrt(1.25f);
  expect_vec2(corner.anchored_position(), {-20, -20}, "corner");
  // The top-right pivot is 20 units in from the screen corner and the box is 100 units wide, so
  // its left edge is 120 units, or 120 * s pixels, from the right.
  expect_rect(corner.screen_rect(), {1080 - 120 * s, 2400 - 120 * s, 100 * s, 100 * s},
              "corner stays in the corner", 1e-2f);
  expect_rect(panel.screen_rect(), {0, 0, 1080, 2400}, "panel still fills the screen", 1e-2f);
  // Half of the 300 units lies left of the bottom-centre pivot, hence 540 - 150 * s. The 40-unit
  // gap from the bottom scales as well.
  expect_rect(label.screen_rect(), {540 - 150 * s, 40 * s, 300 * s, 50 * s},
              "label above the bottom", 1e-2f);
}

TEST(RectTransform, OffsetsMoveOneCornerAndKeepTheOther) {
  UIWorld u;
  // The safe area does not shrink the canvas: the stretched panel still reaches 1920, so its top
  // ends up at 1920 - 36 = 1884, not at 1880 - 36.
  u.w.scene.service<Screen>().set_safe_area({0, 0, 1080, 1880});  // a 40 px notch
  RectTransform& panel = u.canvas.rect_transform().create_child("Panel");
  panel.stretch_to_parent();
  // The setter replaces both components, so x is read back in order to change y alone.
  panel.set_offset_max({panel.offset_max().x, -36});
  expect_rect(panel.screen_rect(), {0, 0, 1080, 1884}, "top lowered by 36");
  expect_vec2(panel.offset_min(), {0, 0}, "bottom-left untouched");
  expect_vec2(panel.offset_max(), {0, -36}, "top-right offset");
  // The opposite corner stays, so the size shrinks: 1080 - 12 = 1068 and 1884 - 8 = 1876.
  panel.set_offset_min({12, 8});
  expect_rect(panel.screen_rect(), {12, 8, 1068, 1876}, "bottom-left moved");
  expect_vec2(panel.offset_max(), {0, -36}, "top-right kept");
}

TEST(RectTransform, PivotAnchorAndParentChanges) {
  UIWorld u;
  RectTransform& a = u.canvas.rect_transform().create_child("A");
  a.set_size_delta({200, 100});
  a.set_anchored_position({0, 0});
  // With a centred pivot the rectangle began at (440, 910). Now its lower-left corner is the
  // pivot, and that corner stands at the screen centre, (540, 960).
  a.set_pivot({0, 0});  // anchored position stays: the rectangle moves
  expect_vec2(a.anchored_position(), {0, 0}, "pivot change");
  expect_rect(a.screen_rect(), {540, 960, 200, 100}, "pivot change");
  // The anchored position of (0, 0) is kept here too, but is now measured from the canvas's
  // lower-left corner.
  a.set_anchors({0, 0}, {0, 0});
  expect_rect(a.screen_rect(), {0, 0, 200, 100}, "anchor change");

  RectTransform& holder = u.canvas.rect_transform().create_child("Holder");
  holder.set_size_delta({400, 400});
  holder.set_anchored_position({100, 100});
  // Reparenting is the opposite case: the place on screen is kept, so the anchored position has to
  // change, here to (-440, -860).
  a.transform().set_parent(&holder.transform());  // keeps its place on screen
  expect_rect(a.screen_rect(), {0, 0, 200, 100}, "reparented");
  // Its lower-left anchor is now the holder's lower-left corner, at (-200, -200) from the holder's
  // pivot, which stands at (100, 100) from the screen centre; the element's pivot is at (-540,
  // -960).
  expect_vec2(a.anchored_position(), {-540 - 100 + 200, -960 - 100 + 200},
              "measured from the new anchor", 1e-2f);
}

TEST(RectTransform, HitTestingFollowsRotationAndScaleIncludingAFlatZ) {
  UIWorld u;
  RectTransform& rt = u.canvas.rect_transform().create_child("Zoomed");
  rt.set_size_delta({200, 200});
  rt.set_anchored_position({0, 0});
  // A zero z scale makes the full 3D matrix singular, so hit testing must work from x and y alone.
  // Half the scaled side is 200 * 0.5 / 2 = 50 px: 49 is inside, 51 outside.
  rt.transform().set_local_scale({0.5f, 0.5f, 0});  // a pinch zoom writes z = 0
  EXPECT_TRUE(rt.contains_screen_point({540 + 49, 960 + 49}));
  EXPECT_FALSE(rt.contains_screen_point({540 + 51, 960}));
  rt.transform().set_local_scale({1, 1, 1});
  // Turned by 45 degrees, the square reaches 100 * sqrt(2) = 141.4 px straight up, so 140 still
  // hits. Along the diagonal its edge is only 100 px from the centre, while (95, 95) lies about
  // 134 px out.
  rt.transform().set_local_rotation(euler(0, 0, 45));
  EXPECT_TRUE(rt.contains_screen_point({540, 960 + 140}));       // the top corner of the diamond
  EXPECT_FALSE(rt.contains_screen_point({540 + 95, 960 + 95}));  // the old corner, now outside
  // A zero x scale leaves no area, so even the centre point must miss.
  rt.transform().set_local_scale({0, 1, 1});
  EXPECT_FALSE(rt.contains_screen_point({540, 960}));  // squashed flat: nothing to hit
}

TEST(ContentSizeFitter, ALabelGrowsWithItsTextInTheLayoutPass) {
  UIWorld u;
  RectTransform& rt = u.canvas.rect_transform().create_child("NameSize");
  Text& label = rt.game_object().add_component<Text>();
  label.font_size = 40;
  auto& fitter = rt.game_object().add_component<ContentSizeFitter>();
  // Only this axis is fitted; the height must stay at 100 through the layout pass.
  fitter.horizontal_fit = ContentSizeFitter::FitMode::PREFERRED_SIZE;
  label.text = "Bob";
  u.w.run_frames(1);
  const float short_width = rt.width();
  EXPECT_NEAR(short_width, label.preferred_width(), 1e-3f);
  EXPECT_GT(short_width, 40);
  EXPECT_FLOAT_EQ(rt.height(), 100) << "the vertical axis is left alone";
  label.text = "Bob the Builder";
  // The second fit runs the layout pass by itself, without a frame, which shows that the fitter
  // does its work there and not in an update.
  u.ui().layout();
  EXPECT_NEAR(rt.width(), label.preferred_width(), 1e-3f);
  // The text grows from 3 to 15 characters; asking for only three times the width leaves room for
  // glyphs of different widths.
  EXPECT_GT(rt.width(), 3 * short_width);
}
