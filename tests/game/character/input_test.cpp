/*
 * Drives an on-screen stick and a jump button with simulated pointer events and checks what a game
 * would read back: axis, deflection, tap, swipe and stick-drag flags, and a jump flag that reading
 * consumes. Each test builds a fresh rig, and each pointer helper queues one event and then runs a
 * frame, so the widgets have handled it before the next expectation. Gesture flags outlive the
 * finger, so the order of presses, releases and resets is itself under test. Offsets are measured
 * against a rim 100 units from the base centre, which makes 50 units a deflection of 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "stick_rig.h"
#include "test_world.h"

using engine::RectTransform;
using engine::Vec2;
using game::PlayerInput;
using game::VirtualStick;

namespace {

/// How a test sets up the stick.
struct StickOptions {
  // When set, a finger beyond the rim drags the base along behind it; otherwise the base stays put
  // and the knob stops at the rim.
  bool dynamic = false;
  bool hide_on_release = false;
};

/// The stick rig with a jump button centred at (900, 300). Every pointer helper queues its event
/// and runs one frame.
struct Controls : StickRig {
  // Initialised from the base class's controls object, which exists by then because StickRig is
  // constructed first.
  RectTransform& jump_rect = controls.create_child("Jump");
  engine::Button* jump = nullptr;

  explicit Controls(StickOptions o = {}) {
    jump_rect.set_anchors({0, 0}, {0, 0});
    jump_rect.set_size_delta({200, 200});
    jump_rect.set_anchored_position({900, 300});
    jump_rect.game_object().add_component<engine::Image>();
    // The listener below captures this, so a Controls object has to stay at its address for as
    // long as the button can fire.
    jump = &jump_rect.game_object().add_component<engine::Button>();
    // As the scene wires it: a press of the jump button raises the flag.
    jump->on_click.add_listener(player_input, [this] { player_input.on_fire_button(true); });
    // Both options are set before the first frame runs: the hide-on-release test expects the stick
    // to be hidden already when this constructor returns.
    stick.dynamic = o.dynamic;
    stick.hide_on_release = o.hide_on_release;
    w.run_frames(1);
  }

  void press(Vec2 p, int id = 0) {
    input.press(p, id);
    w.run_frames(1);
  }
  void move(Vec2 p, int id = 0) {
    input.move(p, id);
    w.run_frames(1);
  }
  void release(Vec2 p, int id = 0) {
    input.release(p, id);
    w.run_frames(1);
  }
  /// Press at the centre, one move to `to`, then release there after `hold` seconds.
  void flick(Vec2 to, float hold = 0) {
    // Press, move and release each take a frame of their own, so even a flick with no hold lasts a
    // few frames.
    press(kCentre);
    move(to);
    if (hold > 0) w.run_seconds(hold);
    release(to);
  }
  // Compared directly with pointer coordinates, so the tests rely on canvas positions and pointer
  // positions sharing one scale.
  Vec2 knob_screen() const { return Vec2(knob.transform().position()); }
  Vec2 base_screen() const { return Vec2(base.transform().position()); }
};

void expect_vec(Vec2 got, Vec2 want, const std::string& what, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
}

}  // namespace

TEST(VirtualStick, AShortPressIsATapAndALongOneIsNothing) {
  struct Case {
    float hold;
    bool tap;
  };
  // The holds of 0.45 s and 0.6 s bracket the longest press that still counts as a tap. The frame
  // run by press() adds to each hold, so values much closer to the limit would depend on the frame
  // length.
  for (const Case c : {Case{0, true}, Case{0.45f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE("held " + std::to_string(c.hold) + " s");
    Controls s;
    s.press(Controls::kCentre);
    if (c.hold > 0) s.w.run_seconds(c.hold);
    s.release(Controls::kCentre);
    EXPECT_EQ(s.stick.is_tap(), c.tap);
    EXPECT_FALSE(s.stick.is_swipe());
    EXPECT_FALSE(s.stick.is_stick());
    expect_vec(s.stick.axis, {0, 0}, "axis");
    EXPECT_EQ(s.stick.velocity, 0);
    s.w.run_frames(5);
    EXPECT_EQ(s.stick.is_tap(), c.tap) << "reading and time do not clear a tap";
  }
}

TEST(VirtualStick, TheNextPressOrDragClearsATap) {
  Controls s;
  s.press(Controls::kCentre);
  s.release(Controls::kCentre);
  ASSERT_TRUE(s.stick.is_tap());
  s.press(Controls::kCentre);
  EXPECT_FALSE(s.stick.is_tap()) << "a new press";

  s.release(Controls::kCentre);
  ASSERT_TRUE(s.stick.is_tap());
  s.press(Controls::kCentre);
  s.move(Controls::kCentre + Vec2(30, 0));
  EXPECT_FALSE(s.stick.is_tap()) << "a drag";
  // Quick enough to be a tap, but the finger has moved 30 units since the press, and that rules it
  // out.
  s.release(Controls::kCentre + Vec2(30, 0));
  EXPECT_FALSE(s.stick.is_tap()) << "a drag's release is no tap";
}

TEST(VirtualStick, QuickFlicksToTheRimAreSwipesAndLongDragsAreStickDrags) {
  struct Case {
    const char* name;
    Vec2 to;     // relative to the centre
    float hold;  // seconds between the move and the release
    bool swipe;
  };
  // With the rim at 100 units, the offsets of 85 and 70 bracket the reach a swipe needs, and the
  // holds of 0.2 s and 0.4 s bracket the time it may take. Both conditions must hold.
  const Case cases[] = {
      {"flick past the rim", {150, 0}, 0, true},   {"flick to 85 %", {0, -85}, 0, true},
      {"flick to 70 %", {70, 0}, 0, false},        {"flick held 0.2 s", {0, 150}, 0.2f, true},
      {"drag held 0.4 s", {-150, 0}, 0.4f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Controls s;
    s.press(Controls::kCentre);
    s.move(Controls::kCentre + c.to);
    EXPECT_FALSE(s.stick.is_stick()) << "not yet past the swipe tolerance";
    if (c.hold > 0) s.w.run_seconds(c.hold);
    // The 0.25 only separates this table's holds of 0.2 s and 0.4 s; it is not a measurement of
    // the stick's own limit.
    EXPECT_EQ(s.stick.is_stick(), c.hold > 0.25f) << "a drag held longer is a stick drag";
    s.release(Controls::kCentre + c.to);
    EXPECT_EQ(s.stick.is_swipe(), c.swipe);
    // The 70 % flick therefore reads as nothing at all: too short a reach for a swipe, but moved
    // too far for a tap.
    EXPECT_FALSE(s.stick.is_tap());
    EXPECT_FALSE(s.stick.is_stick()) << "lifting the finger ends the stick drag";
  }
}

TEST(VirtualStick, DeflectionFollowsTheFingerInsideTheRim) {
  Controls s;
  s.press(Controls::kCentre);
  // The offset (-30, 40) is 50 long, so the axis is (-0.6, 0.8) and the deflection 50 / 100 = 0.5.
  s.move(Controls::kCentre + Vec2(-30, 40));
  expect_vec(s.stick.axis, {-0.6f, 0.8f}, "unit direction towards the finger");
  EXPECT_NEAR(s.stick.velocity, 0.5f, 1e-5f);
  expect_vec(s.knob_screen(), Controls::kCentre + Vec2(-30, 40), "knob under the finger");
  // Measured from the base again, not from the previous finger position: 20 units straight down
  // give 0.2.
  s.move(Controls::kCentre + Vec2(0, -20));
  expect_vec(s.stick.axis, {0, -1}, "axis follows the next drag");
  EXPECT_NEAR(s.stick.velocity, 0.2f, 1e-5f);
  s.release(Controls::kCentre + Vec2(0, -20));
  expect_vec(s.knob_screen(), Controls::kCentre, "the knob goes back onto the base");
  expect_vec(s.stick.axis, {0, 0}, "axis after release");
  EXPECT_EQ(s.stick.velocity, 0);
}

TEST(VirtualStick, PastTheRimTheKnobHoldsOrTheBaseFollows) {
  for (const bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic ? "dynamic" : "fixed base");
    Controls s({.dynamic = dynamic});
    const Vec2 finger = Controls::kCentre + Vec2(180, 240);  // 300 away, direction (0.6, 0.8)
    s.press(Controls::kCentre);
    s.move(finger);
    // Compared exactly, unlike the partial deflections, so a reader may test for a full push with
    // equality.
    EXPECT_EQ(s.stick.velocity, 1.0f) << "full deflection is exactly 1";
    expect_vec(s.stick.axis, {0.6f, 0.8f}, "axis");
    EXPECT_NEAR(distance(s.knob_screen(), s.base_screen()), 100, 1e-3f) << "knob on the rim";
    if (dynamic) {
      // The rim point in direction (0.6, 0.8) is (60, 80) from the base. Keeping the knob under
      // the finger thus puts the base at the finger minus (60, 80), which is the centre plus (120,
      // 160).
      expect_vec(s.knob_screen(), finger, "knob stays under the finger");
      expect_vec(s.base_screen(), finger - Vec2(60, 80), "base dragged behind it");
    } else {
      expect_vec(s.base_screen(), Controls::kCentre, "base stays");
      expect_vec(s.knob_screen(), Controls::kCentre + Vec2(60, 80), "knob held on the rim");
    }

    // Turning back towards the base: a dynamic base stays where it was dragged to.
    const Vec2 back = s.base_screen() + Vec2(0, 50);
    // Taken from wherever the base is now, so both modes expect the same reading: 50 units
    // straight up, half deflection.
    s.move(back);
    EXPECT_NEAR(s.stick.velocity, 0.5f, 1e-4f);
    expect_vec(s.stick.axis, {0, 1}, "axis after turning");
    s.release(back);
    expect_vec(s.knob_screen(), s.base_screen(), "released knob recentres on the base");
    expect_vec(s.base_screen(), dynamic ? finger - Vec2(60, 80) : Controls::kCentre,
               "base after release");
  }
}

// A release rewrites the swipe flag only when it is not a tap. Tap and swipe can therefore both be
// set at once, and a reader that wants just the latest gesture has to reset in between.
TEST(VirtualStick, ATapAfterASwipeKeepsTheSwipeUntilResetOrTheNextRelease) {
  Controls s;
  s.flick(Controls::kCentre + Vec2(150, 0));
  ASSERT_TRUE(s.stick.is_swipe());
  s.press(Controls::kCentre);
  EXPECT_TRUE(s.stick.is_swipe()) << "a press does not clear a swipe";
  s.release(Controls::kCentre);
  EXPECT_TRUE(s.stick.is_tap());
  EXPECT_TRUE(s.stick.is_swipe()) << "a tap keeps it";

  s.stick.reset();
  EXPECT_FALSE(s.stick.is_swipe());
  EXPECT_FALSE(s.stick.is_tap());

  s.flick(Controls::kCentre + Vec2(150, 0));
  ASSERT_TRUE(s.stick.is_swipe());
  s.press(Controls::kCentre);
  // Past the tap limit, so the release that follows is judged as a possible swipe; with no
  // movement it fails, and the old flag goes.
  s.w.run_seconds(0.6f);
  s.release(Controls::kCentre);
  EXPECT_FALSE(s.stick.is_swipe()) << "a long press is a release that is not a tap";
}

TEST(VirtualStick, ResetMidDragClearsTheReadingUntilTheNextDrag) {
  Controls s;
  s.press(Controls::kCentre);
  s.move(Controls::kCentre + Vec2(150, 0));
  s.w.run_seconds(0.4f);
  ASSERT_TRUE(s.stick.is_stick());
  s.stick.reset();
  EXPECT_FALSE(s.stick.is_stick());
  EXPECT_EQ(s.stick.velocity, 0);
  // The finger stays down without moving: time alone must not turn the reset drag back into a
  // stick drag.
  s.w.run_seconds(0.2f);
  EXPECT_FALSE(s.stick.is_stick()) << "the reset drag no longer counts";
  // No new press is needed after a reset; the next move is read from the base as before.
  s.move(Controls::kCentre + Vec2(0, 150));
  expect_vec(s.stick.axis, {0, 1}, "the finger still steers");
  EXPECT_EQ(s.stick.velocity, 1.0f);
}

TEST(VirtualStick, AnInactiveStickOnlyClearsFlags) {
  Controls s;
  s.press(Controls::kCentre);
  s.move(Controls::kCentre + Vec2(150, 0));
  // The knob is on the rim here, off centre, so any recentring while the stick is inactive would
  // show up as a change.
  const Vec2 knob_at = s.knob_screen();
  s.stick.set_active(false);
  expect_vec(s.stick.axis, {0, 0}, "switching off zeroes the axis");
  EXPECT_EQ(s.stick.velocity, 0);

  s.move(Controls::kCentre + Vec2(0, 150));
  expect_vec(s.stick.axis, {0, 0}, "drags are ignored");
  EXPECT_EQ(s.stick.velocity, 0);
  expect_vec(s.knob_screen(), knob_at, "the knob does not move");
  // On an active stick this quick release past the rim would count as a swipe.
  s.release(Controls::kCentre + Vec2(0, 150));
  expect_vec(s.knob_screen(), knob_at, "the release does not recentre the knob");
  EXPECT_FALSE(s.stick.is_swipe());

  s.press(Controls::kCentre);
  s.release(Controls::kCentre);
  EXPECT_FALSE(s.stick.is_tap()) << "no taps either";
  EXPECT_TRUE(s.base.game_object().active_self()) << "switching off neither shows nor hides";

  s.stick.set_active(true);
  s.press(Controls::kCentre);
  // The press also repairs the knob position left over from the drag that was cut off.
  expect_vec(s.knob_screen(), Controls::kCentre, "active again: a press puts the knob on the base");
  s.release(Controls::kCentre);
  EXPECT_TRUE(s.stick.is_tap());
}

TEST(VirtualStick, HideOnReleaseShowsTheStickWhereTheFingerLands) {
  Controls s({.hide_on_release = true});
  EXPECT_FALSE(s.base.game_object().active_self()) << "hidden while untouched";
  EXPECT_FALSE(s.knob.game_object().active_self());

  const Vec2 land{120, 650};
  s.press(land);
  EXPECT_TRUE(s.base.game_object().active_self());
  EXPECT_TRUE(s.knob.game_object().active_self());
  expect_vec(s.base_screen(), land, "base under the finger");
  expect_vec(s.knob_screen(), land, "knob under the finger");
  // 60 units above the landing point give 0.6; measured from the stick's original place the result
  // would differ.
  s.move(land + Vec2(0, 60));
  EXPECT_NEAR(s.stick.velocity, 0.6f, 1e-4f) << "measured from where the base landed";
  s.release(land + Vec2(0, 60));
  EXPECT_FALSE(s.base.game_object().active_self()) << "hidden again";
  EXPECT_FALSE(s.knob.game_object().active_self());

  s.stick.set_active(false);
  s.press({300, 300});
  EXPECT_FALSE(s.base.game_object().active_self()) << "an inactive stick is not shown";
  s.release({300, 300});
}

TEST(PlayerInput, TheJumpButtonRaisesAFlagThatOneReaderConsumes) {
  Controls s;
  EXPECT_FALSE(s.player_input.fire_button_down());
  ASSERT_TRUE(s.w.scene.service<engine::EventSystem>().tap("Canvas/Controls/Jump"));
  s.w.run_frames(1);
  EXPECT_TRUE(s.player_input.fire_button_down());
  EXPECT_TRUE(s.player_input.fire_button_down()) << "peeking does not consume";
  EXPECT_TRUE(s.player_input.fire_button_once());
  EXPECT_FALSE(s.player_input.fire_button_once()) << "delivered to exactly one reader";
  EXPECT_FALSE(s.player_input.fire_button_down());

  // A press that slides off the button before the release is no jump.
  s.press({900, 300});
  // The button covers 800 to 1000 across and 200 to 400 up, so this point is well outside it.
  s.move({600, 1500});
  s.release({600, 1500});
  EXPECT_FALSE(s.player_input.fire_button_down());
}

TEST(PlayerInput, JumpingWhileSteeringWithAnotherFinger) {
  Controls s;
  s.press(Controls::kCentre, 0);
  s.move(Controls::kCentre + Vec2(150, 0), 0);
  s.press({900, 300}, 1);
  // Lifting finger 1 must not end the drag that finger 0 still holds.
  s.release({900, 300}, 1);
  EXPECT_TRUE(s.player_input.fire_button_down());
  expect_vec(s.stick.axis, {1, 0}, "the stick keeps steering");
  EXPECT_EQ(s.stick.velocity, 1.0f);
  s.release(Controls::kCentre + Vec2(150, 0), 0);
}

TEST(PlayerInput, SetActiveSwitchesTheWholeControlSet) {
  Controls s;
  s.press(Controls::kCentre);
  s.move(Controls::kCentre + Vec2(150, 0));
  s.player_input.on_fire_button(true);

  s.player_input.set_active(false);
  EXPECT_FALSE(s.player_input.fire_button_down()) << "the flag is cleared";
  EXPECT_FALSE(s.controls.game_object().active_self()) << "the controls are hidden";
  expect_vec(s.stick.axis, {0, 0}, "the stick is off");
  // This finger went down before the switch-off; its release arrives while the stick is inactive,
  // and steering later starts from a new press.
  s.release(Controls::kCentre + Vec2(150, 0));

  s.press({900, 300});
  s.release({900, 300});
  EXPECT_FALSE(s.player_input.fire_button_down()) << "a hidden button takes no touches";

  // A jump requested while the controls are off must not survive, or the first reader after
  // switching on would act on a stale press.
  s.player_input.on_fire_button(true);
  s.player_input.set_active(true);
  EXPECT_FALSE(s.player_input.fire_button_down()) << "cleared when switched on, too";
  EXPECT_TRUE(s.controls.game_object().active_self());
  s.press(Controls::kCentre);
  s.move(Controls::kCentre + Vec2(0, 50));
  expect_vec(s.stick.axis, {0, 1}, "the stick steers again");
  s.release(Controls::kCentre + Vec2(0, 50));
  EXPECT_TRUE(s.w.scene.service<engine::EventSystem>().tap("Canvas/Controls/Jump"));
  s.w.run_frames(1);
  EXPECT_TRUE(s.player_input.fire_button_once());
}
