// Keys on the gameplay controls: arrows and WASD hold the stick (the knob shows the direction),
// space jumps, only while the controls are shown; a finger on the stick has it to itself.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/character/key_controls.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "stick_rig.h"
#include "test_world.h"

using engine::Key;
using engine::RectTransform;
using engine::Vec2;

namespace {

/// The stick rig with the key controls on another object.
struct Controls : StickRig {
  game::KeyControls& keys = w.make("Keys").add_component<game::KeyControls>();

  Controls() {
    keys.player_input = player_input;
    w.run_frames(1);
    player_input.set_active(true);
    w.run_frames(1);
  }
  void hold(std::initializer_list<Key> ks) {
    for (Key k : ks) input.press_key(k);
    w.run_frames(3);  // the first frame holds the stick; the others change nothing
  }
  void let_go(std::initializer_list<Key> ks) {
    for (Key k : ks) input.release_key(k);
    w.run_frames(3);
  }
};

}  // namespace

TEST(KeyControls, HeldKeysSteerThroughTheStick) {
  const float d = std::sqrt(0.5f);
  struct Case {
    std::vector<Key> keys;
    Vec2 axis;
  };
  const Case cases[] = {
      {{Key::RIGHT}, {1, 0}},
      {{Key::A}, {-1, 0}},
      {{Key::UP}, {0, 1}},
      {{Key::S}, {0, -1}},
      {{Key::LEFT, Key::W}, {-d, d}},
      {{Key::D, Key::DOWN}, {d, -d}},
  };
  for (const Case& c : cases) {
    Controls k;
    for (Key key : c.keys) k.input.press_key(key);
    k.w.run_frames(3);
    EXPECT_NEAR(k.stick.axis.x, c.axis.x, 0.02f) << static_cast<int>(c.keys[0]);
    EXPECT_NEAR(k.stick.axis.y, c.axis.y, 0.02f) << static_cast<int>(c.keys[0]);
    EXPECT_NEAR(k.stick.velocity, 1.0f, 0.01f);
    for (Key key : c.keys) k.input.release_key(key);
    k.w.run_frames(3);
    EXPECT_EQ(k.stick.velocity, 0.0f) << "let go with the keys";
  }
}

TEST(KeyControls, OpposingKeysCancelAndTurningKeepsTheFingerDown) {
  Controls k;
  k.hold({Key::LEFT, Key::RIGHT});
  EXPECT_EQ(k.stick.velocity, 0.0f);
  k.let_go({Key::LEFT});
  EXPECT_NEAR(k.stick.axis.x, 1.0f, 0.02f);
  k.hold({Key::UP});
  const float d = std::sqrt(0.5f);
  EXPECT_NEAR(k.stick.axis.x, d, 0.02f);
  EXPECT_NEAR(k.stick.axis.y, d, 0.02f);
  // A stick the race resets while a key is held is deflected again on the next frames.
  k.stick.reset();
  k.w.run_frames(2);
  EXPECT_NEAR(k.stick.velocity, 1.0f, 0.01f);
}

TEST(KeyControls, SpaceJumpsOncePerPress) {
  Controls k;
  k.input.press_key(Key::SPACE);
  k.w.run_frames(1);
  EXPECT_TRUE(k.player_input.fire_button_once());
  k.w.run_frames(5);  // held: no repeat
  EXPECT_FALSE(k.player_input.fire_button_once());
}

TEST(KeyControls, NothingHappensWhileTheControlsAreHidden) {
  Controls k;
  k.hold({Key::RIGHT});
  ASSERT_GT(k.stick.velocity, 0.0f);
  // The race ends with the key still held: the finger lifts, and the flag stays down.
  k.player_input.set_active(false);
  k.w.run_frames(3);
  k.input.press_key(Key::SPACE);
  k.w.run_frames(2);
  EXPECT_FALSE(k.player_input.fire_button_down());
  k.player_input.set_active(true);
  k.w.run_frames(3);
  EXPECT_NEAR(k.stick.velocity, 1.0f, 0.01f) << "the still-held key steers again";
}

TEST(KeyControls, LettersAreTextWhileAFieldIsEdited) {
  Controls k;
  k.input.set_text_input_active(true);
  k.hold({Key::D});
  EXPECT_EQ(k.stick.velocity, 0.0f);
  k.hold({Key::RIGHT});
  EXPECT_NEAR(k.stick.axis.x, 1.0f, 0.02f) << "arrows still steer";
}

TEST(KeyControls, APadsStickSteersInAnyDirectionBeforeTheKeys) {
  Controls k;
  k.input.set_analog_stick({0.6f, 0.8f});
  k.hold({Key::LEFT});  // the pad's stick also arrives as arrows; its own direction wins
  EXPECT_NEAR(k.stick.axis.x, 0.6f, 0.02f);
  EXPECT_NEAR(k.stick.axis.y, 0.8f, 0.02f);
  k.input.set_analog_stick({0, 0});
  k.w.run_frames(3);
  EXPECT_NEAR(k.stick.axis.x, -1.0f, 0.02f) << "back to the key held";
}

namespace {
Vec2 centre_of(const RectTransform& rt) {
  return rt.screen_rect().center();
}
}  // namespace

TEST(KeyControls, TheKnobShowsTheDirectionHeldInsideTheRing) {
  const float d = std::sqrt(0.5f);
  struct Case {
    std::vector<Key> keys;
    Vec2 dir;
  };
  const Case cases[] = {{{Key::LEFT}, {-1, 0}},
                        {{Key::DOWN}, {0, -1}},
                        {{Key::S, Key::A}, {-d, -d}},
                        {{Key::UP, Key::RIGHT}, {d, d}}};
  for (const Case& c : cases) {
    Controls k;
    k.stick.max_distance = 60;  // inside the 200-unit ring
    for (Key key : c.keys) k.input.press_key(key);
    k.w.run_frames(1);
    const Vec2 off = centre_of(k.knob) - centre_of(k.base);
    EXPECT_NEAR(off.x, c.dir.x * 60, 0.5f) << static_cast<int>(c.keys[0]);
    EXPECT_NEAR(off.y, c.dir.y * 60, 0.5f) << static_cast<int>(c.keys[0]);
    for (Key key : c.keys) k.input.release_key(key);
    k.w.run_frames(1);
    EXPECT_LT(engine::length(centre_of(k.knob) - centre_of(k.base)), 0.5f) << "back on the centre";
    EXPECT_EQ(k.stick.velocity, 0.0f);
  }
}

TEST(KeyControls, AFingerOnTheStickHasItToItself) {
  Controls k;
  k.hold({Key::RIGHT});
  ASSERT_NEAR(k.stick.axis.x, 1.0f, 0.02f);
  // A finger lands and drags up: it steers from the centre, whatever the key holds.
  const Vec2 centre = centre_of(k.base);
  k.input.press(centre, 0);
  k.w.run_frames(1);
  EXPECT_EQ(k.stick.velocity, 0.0f) << "the press takes the stick over";
  k.input.move(centre + Vec2(0, 50), 0);
  k.w.run_frames(2);
  EXPECT_NEAR(k.stick.axis.y, 1.0f, 0.02f);
  // Letting go of the key leaves the finger's drag alone.
  k.let_go({Key::RIGHT});
  EXPECT_NEAR(k.stick.axis.y, 1.0f, 0.02f);
  EXPECT_GT(k.stick.velocity, 0.0f);
  // A key held when the finger lifts steers again.
  k.hold({Key::LEFT});
  EXPECT_NEAR(k.stick.axis.y, 1.0f, 0.02f) << "still the finger's";
  k.input.release(centre + Vec2(0, 50), 0);
  k.w.run_frames(2);
  EXPECT_NEAR(k.stick.axis.x, -1.0f, 0.02f);
  EXPECT_TRUE(k.stick.is_held());
}
