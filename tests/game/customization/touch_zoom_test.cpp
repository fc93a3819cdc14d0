/*
 * Drives TouchZoom with simulated fingers and checks the scale it gives its picture. The expected
 * values follow one rule: the distance between the two tracked fingers divided by 100 px, held
 * between 0.5 and 2. Two slots, read through get_p1 and get_p2, hold the tracked finger ids, with
 * -1 for a free one. Finger positions and the scale carry over within a test, so the order of the
 * moves matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/app.h"
#include "engine/scene/scene.h"
#include "game/customization/touch_zoom.h"
#include "touch_fixture.h"

using namespace engine;
using game::TouchZoom;

namespace {

/// A full-screen zoom area with a 300 x 300 picture in the middle; several fingers at once.
struct ZoomScene : TouchWorld {
  RectTransform* area = nullptr;
  RectTransform* picture = nullptr;
  TouchZoom* zoom = nullptr;

  ZoomScene() {
    w.scene.service<App>().set_multi_touch_enabled(true);
    area = &box("ZoomArea", {1080, 1920});
    area->game_object().get_component<Image>()->color = Color::clear();  // catches touches
    picture = &box("Picture", {300, 300}, &area->transform());
    zoom = &area->game_object().add_component<TouchZoom>();
    zoom->image = picture;
    w.run_frames(1);
  }
  Vec3 scale() const { return picture->transform().local_scale(); }
};

// Pinching sets z to 0, so this suits only a picture that has been pinched; an untouched one is
// still (1, 1, 1).
void expect_scale(Vec3 actual, float s, const std::string& what) {
  EXPECT_NEAR(actual.x, s, 1e-4f) << what;
  EXPECT_NEAR(actual.y, s, 1e-4f) << what;
  EXPECT_FLOAT_EQ(actual.z, 0) << what;
}

}  // namespace

TEST(TouchZoom, OneFingerNeverChangesTheScale) {
  ZoomScene z;
  z.press({400, 960}, 0);
  z.move({800, 960}, 0);
  z.move({100, 400}, 0);
  z.release({100, 400}, 0);
  EXPECT_TRUE(approx(z.scale(), {1, 1, 1}));
  EXPECT_EQ(z.zoom->get_p1(), -1);
}

TEST(TouchZoom, TwoFingersSetTheScaleFromTheirDistanceWithinHalfAndTwo) {
  ZoomScene z;
  z.press({300, 960}, 0);
  z.press({400, 960}, 1);
  EXPECT_EQ(z.zoom->get_p1(), 0);
  EXPECT_EQ(z.zoom->get_p2(), 1);
  struct Step {
    int finger;
    Vec2 to;
    float scale;
    const char* what;
  } steps[] = {
      {1, {600, 960}, 2, "300 px apart: 3, held at the upper limit"},
      {1, {320, 960}, 0.5f, "20 px apart: 0.2, held at the lower limit"},
      {1, {450, 960}, 1.5f, "150 px apart"},
      {1, {400, 960}, 1, "100 px apart"},
      {0, {300, 1060}, 1.41421f, "either finger counts, in both directions"},
      {0, {350, 960}, 0.5f, "50 px apart"},
      {1, {550, 960}, 2, "200 px apart: exactly the limit"},
  };
  // Each step moves one finger and the other stays put: with finger 1 at (400, 960), finger 0 at
  // (300, 1060) is 100 px off on both axes, 141.42 px in all, hence 1.41421.
  for (const auto& s : steps) {
    z.move(s.to, s.finger);
    expect_scale(z.scale(), s.scale, s.what);
  }
}

TEST(TouchZoom, TheScaleIsAbsoluteNotRelativeToThePinchStart) {
  ZoomScene z;
  z.press({300, 960}, 0);
  z.press({400, 960}, 1);
  z.move({550, 960}, 1);
  expect_scale(z.scale(), 2, "first pinch");
  z.release({550, 960}, 1);
  z.release({300, 960}, 0);
  expect_scale(z.scale(), 2, "kept after the fingers lift");

  z.press({500, 500}, 2);
  z.press({600, 500}, 3);
  // Scaling from the pinch's start would give 2 * 110 / 100 = 2.2, held at 2, instead of 1.1.
  z.move({610, 500}, 3);
  expect_scale(z.scale(), 1.1f, "second pinch: 110 px apart");
}

TEST(TouchZoom, AThirdFingerIsIgnoredAndAFreedSlotIsTakenByTheNextFinger) {
  ZoomScene z;
  z.press({300, 960}, 0);
  z.press({400, 960}, 1);
  z.press({700, 700}, 2);  // both slots are taken
  EXPECT_EQ(z.zoom->get_p1(), 0);
  EXPECT_EQ(z.zoom->get_p2(), 1);
  z.move({900, 700}, 2);
  z.move({420, 960}, 1);
  expect_scale(z.scale(), 1.2f, "the third finger's position plays no part");

  z.release({300, 960}, 0);
  EXPECT_EQ(z.zoom->get_p1(), -1);
  EXPECT_EQ(z.zoom->get_p2(), 1);
  // This is 400 px from where finger 0 lifted, so a leftover position would push the scale to 2.
  z.move({700, 960}, 1);
  expect_scale(z.scale(), 1.2f, "one finger left: no change");

  z.press({500, 960}, 4);  // the first free slot
  EXPECT_EQ(z.zoom->get_p1(), 4);
  z.move({550, 960}, 4);
  expect_scale(z.scale(), 1.5f, "finger 4 with finger 1, 150 px apart");

  z.input.cancel(1);  // the system took finger 1: its slot is freed too
  // The cancel is made on the input itself, so a frame runs before the slot is read.
  z.w.run_frames(1);
  EXPECT_EQ(z.zoom->get_p2(), -1);
  z.move({200, 960}, 4);
  expect_scale(z.scale(), 1.5f, "alone again");
}
