// The on-screen stick of the real game scene as a thumb meets it: a finger pressed on the drawn
// centre of the ring and dragged steers the way it was dragged, the knob sits under the finger
// (held on the rim past it) and rests on the centre after the release, whatever pivots and
// anchors the ring and the knob are laid out with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ad_network_scope.h"
#include "content/desktop_controls.h"
#include "content/game_scene.h"
#include "engine/ads/test_ad_network.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "test_world.h"

namespace {

using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;

constexpr float kPi = 3.14159265f;

/// Degrees between two directions.
float degrees_between(Vec2 a, Vec2 b) {
  const float c = glm::dot(engine::normalized(a), engine::normalized(b));
  return std::acos(std::clamp(c, -1.0f, 1.0f)) * 180 / kPi;
}

/// The drawn centre of a rectangle, in screen pixels.
Vec2 drawn_centre(const RectTransform& rt) {
  return rt.screen_rect().center();
}

/// Lays a rectangle out by other anchors and another pivot and puts it back where it was drawn.
void relayout(RectTransform& rt, Vec2 anchor, Vec2 pivot) {
  const Vec2 before = drawn_centre(rt);
  rt.set_anchors(anchor, anchor);
  rt.set_pivot(pivot);
  const Vec2 moved = drawn_centre(rt) - before;
  const Vec3 p = rt.transform().position();
  rt.transform().set_position({p.x - moved.x, p.y - moved.y, p.z});
}

/// How a case lays out the ring and the knob.
struct Layout {
  const char* name;
  Vec2 ring_anchor, ring_pivot;
  Vec2 knob_anchor, knob_pivot;
  bool knob_under_ring = false;  // the knob a child of the ring rather than its sibling
};

/// The game scene in the tutorial's race: one racer, no bots in the way.
struct RacingGame {
  AdNetworkScope scope{std::make_shared<engine::ads::TestAdNetwork>()};
  TestWorld w;
  content::GameScene g = content::build_game_scene(w.scene);
  engine::Input& input = w.scene.service<engine::Input>();

  RacingGame() { content::add_desktop_controls(w.scene, g); }

  /// Start-up and its fade: the main menu is up, the layout is fitted to the screen.
  void start() { w.run_seconds(1.2f); }
  /// From the main menu into the race.
  void race() {
    w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MainMenu/Play");
    w.run_seconds(game::GameplayController::kMatchmakingTime +
                  game::GameplayController::kCountdownTime + 0.3f);
  }
  RectTransform& ring() { return *g.stick->base_transform; }
  RectTransform& knob() { return *g.stick->tip_transform; }
  float scale() { return ring().canvas()->scale_factor(); }
  /// The character's horizontal velocity as a screen direction (world +z is screen up).
  Vec2 run_direction() {
    const Vec3 v = g.player->rigidbody->velocity();
    return {v.x, v.z};
  }
};

/// What one drag measured.
struct Drag {
  Vec2 axis;
  float velocity;
  float knob_off_finger;  // pixels from the knob's drawn centre to where it should be
  Vec2 run;               // the character's horizontal velocity after the drag
};

/// Presses at the ring's drawn centre, drags `units` (the stick's own units) towards `dir` in a
/// few moves, measures, and lets go.
Drag drag(RacingGame& r, Vec2 dir, float units, float* knob_off_centre_after) {
  const Vec2 centre = drawn_centre(r.ring());
  const Vec2 finger = centre + dir * units * r.scale();
  r.input.press(centre, 3);
  r.w.run_frames(1);
  for (int i = 1; i <= 3; ++i) {
    r.input.move(centre + (finger - centre) * (static_cast<float>(i) / 3), 3);
    r.w.run_frames(1);
  }
  r.w.run_frames(8);  // the character picks up speed
  const float reach = std::min(units, r.g.stick->max_distance) * r.scale();
  Drag d;
  d.axis = r.g.stick->axis;
  d.velocity = r.g.stick->velocity;
  d.knob_off_finger = engine::length(drawn_centre(r.knob()) - (centre + dir * reach));
  d.run = r.run_direction();
  r.input.release(finger, 3);
  r.w.run_frames(1);
  *knob_off_centre_after = engine::length(drawn_centre(r.knob()) - drawn_centre(r.ring()));
  r.w.run_seconds(0.5f);  // the character brakes to a stop
  return d;
}

/// Drags in eight directions and checks each against what it should steer.
void check_eight_directions(RacingGame& r, const std::string& layout) {
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * kPi / 4;
    const Vec2 dir{std::cos(a), std::sin(a)};
    const std::string what = layout + ", drag at " + std::to_string(k * 45) + " degrees";
    for (float units : {60.0f, 200.0f}) {  // inside the ring, and past its rim
      float after = 0;
      const Drag d = drag(r, dir, units, &after);
      std::ostringstream seen;
      seen << what << " by " << units << ": axis (" << d.axis.x << ", " << d.axis.y
           << "), velocity " << d.velocity;
      EXPECT_LT(degrees_between(d.axis, dir), 10.0f) << seen.str();
      EXPECT_NEAR(d.velocity, std::min(units / r.g.stick->max_distance, 1.0f), 0.05f) << seen.str();
      EXPECT_LT(d.knob_off_finger, 3.0f) << seen.str() << ": the knob is not under the finger";
      EXPECT_LT(after, 1.0f) << seen.str() << ": the knob does not rest on the centre";
      EXPECT_GT(engine::length(d.run), 0.5f) << seen.str() << ": the character did not run";
      EXPECT_LT(degrees_between(d.run, dir), 10.0f)
          << seen.str() << ": the character runs (" << d.run.x << ", " << d.run.y << ")";
    }
  }
}

}  // namespace

TEST(TouchStick, ADragFromTheRingsCentreSteersThatWay) {
  RacingGame r;
  r.start();
  r.race();
  ASSERT_EQ(r.g.player->player_state, game::PlayerState::GO);
  EXPECT_LT(engine::length(drawn_centre(r.knob()) - drawn_centre(r.ring())), 1.0f)
      << "the knob starts on the ring's centre";
  check_eight_directions(r, "the scene's layout");
}

TEST(TouchStick, AnyPivotsAndAnchorsSteerTheSame) {
  const Layout layouts[] = {
      {"centred pivots", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0.5f}},
      {"pivots at the upper right", {0, 0}, {1, 1}, {0, 0}, {1, 1}},
      {"ring and knob pivots apart", {0, 0}, {0, 1}, {0, 0}, {1, 0}},
      {"anchors apart", {0.5f, 0.5f}, {0, 0}, {1, 1}, {0.5f, 0.5f}},
      {"the knob on the ring", {0, 0}, {0.25f, 0.75f}, {0.5f, 0.5f}, {0.5f, 0.5f}, true},
  };
  for (const Layout& l : layouts) {
    RacingGame r;
    r.start();
    if (l.knob_under_ring) r.knob().transform().set_parent(&r.ring().transform(), true);
    relayout(r.ring(), l.ring_anchor, l.ring_pivot);
    relayout(r.knob(), l.knob_anchor, l.knob_pivot);
    r.race();
    ASSERT_EQ(r.g.player->player_state, game::PlayerState::GO) << l.name;
    check_eight_directions(r, l.name);
  }
}

// Keys and a pad's stick hold the same stick without a finger: the drawn knob goes the way held,
// as far as a finger would put it (inside the ring), the character runs that way, and the knob is
// back on the centre when they let go. The scene's own layout, and one with other pivots.
TEST(TouchStick, KeysAndAPadPutTheDrawnKnobTheWayHeld) {
  using engine::Key;
  const float d = std::sqrt(0.5f);
  struct Hold {
    const char* what;
    std::vector<Key> keys;
    Vec2 pad;  // zero: the keys steer
    Vec2 dir;
  };
  const Hold holds[] = {
      {"up", {Key::UP}, {0, 0}, {0, 1}},
      {"left", {Key::LEFT}, {0, 0}, {-1, 0}},
      {"down", {Key::S}, {0, 0}, {0, -1}},
      {"right", {Key::D}, {0, 0}, {1, 0}},
      {"down and left", {Key::DOWN, Key::LEFT}, {0, 0}, {-d, -d}},
      {"up and right", {Key::W, Key::D}, {0, 0}, {d, d}},
      {"the pad's stick half way down-right", {}, {0.3f, -0.4f}, {0.6f, -0.8f}},
      {"the pad's stick fully left and up", {}, {-0.8f, 0.6f}, {-0.8f, 0.6f}},
  };
  const Layout layouts[] = {
      {"the scene's layout", {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {"ring and knob pivots apart", {0.5f, 0.5f}, {0, 1}, {1, 1}, {1, 0}},
  };
  for (const Layout& l : layouts) {
    RacingGame r;
    r.start();
    relayout(r.ring(), l.ring_anchor, l.ring_pivot);
    relayout(r.knob(), l.knob_anchor, l.knob_pivot);
    r.race();
    ASSERT_EQ(r.g.player->player_state, game::PlayerState::GO) << l.name;
    const float ring_radius = r.ring().screen_rect().width / 2;
    for (const Hold& h : holds) {
      const std::string what = std::string(l.name) + ", " + h.what;
      for (Key k : h.keys) r.input.press_key(k);
      r.input.set_analog_stick(h.pad);
      r.w.run_frames(1);
      const float reach = std::min(engine::length(h.pad) > 0 ? engine::length(h.pad) : 1.0f, 1.0f);
      const Vec2 off = drawn_centre(r.knob()) - drawn_centre(r.ring());
      const Vec2 want = h.dir * reach * r.g.stick->max_distance * r.scale();
      EXPECT_LT(engine::length(off - want), 1.0f)
          << what << ": the knob is drawn at (" << off.x << ", " << off.y << ") from the centre";
      EXPECT_LT(engine::length(off), ring_radius) << what << ": the knob is outside the ring";
      r.w.run_frames(10);
      EXPECT_LT(degrees_between(r.run_direction(), h.dir), 10.0f)
          << what << ": the character runs (" << r.run_direction().x << ", " << r.run_direction().y
          << ")";
      for (Key k : h.keys) r.input.release_key(k);
      r.input.set_analog_stick({0, 0});
      r.w.run_frames(1);
      EXPECT_LT(engine::length(drawn_centre(r.knob()) - drawn_centre(r.ring())), 1.0f)
          << what << ": the knob does not rest on the centre";
      EXPECT_EQ(r.g.stick->velocity, 0.0f) << what;
      r.w.run_seconds(0.5f);  // the character brakes to a stop
    }
  }
}

// A thumb put down on the stick during the countdown, while the controls are hidden, and kept down
// steers from GO without lifting: it is pressed again where it is when the controls appear and its
// drag goes on from there, measured from the ring's centre as any press is. Fingers and the mouse,
// still or moved before GO.
TEST(TouchStick, AThumbHeldThroughTheCountdownSteersFromGo) {
  struct Case {
    const char* what;
    int pointer;
    Vec2 land;       // where it lands, in stick units from the ring's centre
    Vec2 before_go;  // where it has moved to by GO
    Vec2 after_go;   // where it is dragged after GO
  };
  const Case cases[] = {
      {"a finger held on the centre, dragged right", 3, {0, 0}, {0, 0}, {100, 0}},
      {"the mouse held on the ring, dragged up",
       engine::kMousePointerId,
       {20, -10},
       {20, -10},
       {20, 100}},
      {"a finger dragged left before GO, on down-left after", 0, {0, 0}, {-60, 0}, {-100, -40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RacingGame r;
    r.start();
    r.w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MainMenu/Play");
    r.w.run_seconds(game::GameplayController::kMatchmakingTime + 0.5f);
    ASSERT_EQ(r.g.match->gameState(), game::GameState::COUNTDOWN);
    const Vec2 centre = drawn_centre(r.ring());
    const auto at = [&](Vec2 units) { return centre + units * r.scale(); };
    r.input.press(at(c.land), c.pointer);
    for (int i = 1; i <= 3; ++i) {
      r.w.run_frames(1);
      r.input.move(at(c.land + (c.before_go - c.land) * (static_cast<float>(i) / 3)), c.pointer);
    }
    for (int f = 0; f < 240 && r.g.match->gameState() != game::GameState::GO; ++f)
      r.w.run_frames(1);
    ASSERT_EQ(r.g.match->gameState(), game::GameState::GO);
    r.w.run_frames(2);
    EXPECT_TRUE(r.g.stick->is_touched()) << "the held thumb is not on the stick at GO";
    for (int i = 1; i <= 3; ++i) {
      r.input.move(at(c.before_go + (c.after_go - c.before_go) * (static_cast<float>(i) / 3)),
                   c.pointer);
      r.w.run_frames(1);
    }
    r.w.run_frames(8);
    EXPECT_LT(degrees_between(r.g.stick->axis, c.after_go), 10.0f)
        << "axis (" << r.g.stick->axis.x << ", " << r.g.stick->axis.y << ")";
    EXPECT_NEAR(r.g.stick->velocity,
                std::min(engine::length(c.after_go) / r.g.stick->max_distance, 1.0f), 0.05f);
    EXPECT_GT(engine::length(r.run_direction()), 0.5f) << "the character did not run";
    EXPECT_LT(degrees_between(r.run_direction(), c.after_go), 10.0f)
        << "the character runs (" << r.run_direction().x << ", " << r.run_direction().y << ")";
    r.input.release(at(c.after_go), c.pointer);
    r.w.run_frames(1);
    EXPECT_EQ(r.g.stick->velocity, 0.0f);
    EXPECT_FALSE(r.g.stick->is_touched());
  }
}

// What else is held through the countdown: keys hold the stick from GO on, and a thumb resting on
// the jump button jumps only when it presses again.
TEST(TouchStick, KeysAndTheJumpButtonHeldThroughTheCountdown) {
  RacingGame r;
  r.start();
  r.w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MainMenu/Play");
  r.w.run_seconds(game::GameplayController::kMatchmakingTime + 0.5f);
  ASSERT_EQ(r.g.match->gameState(), game::GameState::COUNTDOWN);
  const Vec2 jump = drawn_centre(*r.g.jump_button);
  r.input.press_key(engine::Key::D);
  r.input.press(jump, 1);
  r.w.run_seconds(game::GameplayController::kCountdownTime);
  ASSERT_EQ(r.g.match->gameState(), game::GameState::GO);
  r.w.run_frames(12);
  EXPECT_LT(degrees_between(r.run_direction(), {1, 0}), 10.0f)
      << "the character runs (" << r.run_direction().x << ", " << r.run_direction().y << ")";
  EXPECT_FALSE(r.g.stick->is_touched());
  EXPECT_LT(std::abs(r.g.player->rigidbody->velocity().y), 0.5f) << "it jumped at GO";
  r.input.release_key(engine::Key::D);
  r.input.release(jump, 1);
  r.w.run_frames(1);
}
