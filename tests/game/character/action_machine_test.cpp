// The character's action machine, ground probes, speed caps and animation parameters, timed
// through the frame loop under real physics.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/ui/audio_controller.h"
#include "game/ui/play_sound.h"
#include "race_fixture.h"

using game::PlayerActionState;
using A = game::PlayerActionState;
using engine::Vec3;

namespace {

/// One run of the same action: which, when it began (game time), how many frame ticks it lasted.
struct Span {
  PlayerActionState action;
  float start;
  int ticks;
};

/// Runs frames for `seconds` (or until `stop` holds) and returns the actions in the order they
/// were seen after each frame, with the animation parameter "State" each one wrote first.
class Tracer {
 public:
  Tracer(RaceWorld& world, game::PlayerController& pc) : w_(world), pc_(pc) {}
  template <typename Stop>
  void run(float seconds, Stop stop) {
    const float end = w_.w.scene.time().time() + seconds;
    while (w_.w.scene.time().time() < end) {
      w_.w.run_frames(1);
      record();
      if (stop()) break;
    }
  }
  void run(float seconds) {
    run(seconds, [] { return false; });
  }
  void record() {
    const float t = w_.w.scene.time().time();
    const int state = pc_.animator->get_integer("State");
    if (spans.empty() || spans.back().action != pc_.action_state) {
      spans.push_back({pc_.action_state, t, 1});
    } else {
      ++spans.back().ticks;
    }
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  /// The actions in order.
  std::vector<PlayerActionState> actions() const {
    std::vector<PlayerActionState> out;
    for (const Span& s : spans) out.push_back(s.action);
    return out;
  }
  /// Duration of the i-th span (from its start to the next one's).
  float duration(std::size_t i) const { return spans.at(i + 1).start - spans.at(i).start; }

  std::vector<Span> spans;
  std::vector<int> states;  // "State" values as they changed

 private:
  RaceWorld& w_;
  game::PlayerController& pc_;
};

std::string names(const std::vector<PlayerActionState>& v) {
  std::string s;
  for (auto a : v) s += std::string(game::to_string(a)) + " ";
  return s;
}

constexpr float kFrame = TestWorld::kFrame;

/// A timer of `seconds` counted down by frame ticks gives way on the tick after it reaches zero:
/// one or two frames after its nominal length.
void expect_timed(float actual, float seconds, const char* what) {
  EXPECT_GE(actual, seconds - 1e-4f) << what;
  EXPECT_LE(actual, seconds + 2 * kFrame + 1e-4f) << what;
}

}  // namespace

TEST_F(RaceTest, StandingJumpChargesJumpsFallsLandsForOneTickAndIdles) {
  floor();
  game::PlayerController& pc = racer();
  w.run_frames(1);  // the first racing tick writes IDLE
  Tracer trace(*this, pc);
  trace.record();
  press_jump();
  trace.run(3, [&] { return trace.spans.size() > 5; });

  ASSERT_EQ(trace.actions(),
            (std::vector<A>{A::IDLE, A::CHARGE, A::JUMP_START, A::JUMP_END, A::JUMP_LAND, A::IDLE}))
      << names(trace.actions());
  expect_timed(trace.duration(1), 0.2f, "the crouch");
  expect_timed(trace.duration(2), 0.2f, "the start of the jump");
  EXPECT_GT(trace.duration(3), 0.6f);  // the fall, until the probes find ground
  EXPECT_EQ(trace.spans[4].ticks, 1);  // the landing lasts one tick
  EXPECT_TRUE(pc.get_can_dive()) << "landing keeps the dive of the jump";
  // "State": idle, charge, jump, jump end, landing; the landing stays written for the first idle
  // tick (the machine waits for its animation), then idle again.
  trace.run(2 * kFrame);
  EXPECT_EQ(trace.states, (std::vector<int>{1, 3, 4, 10, 5, 1}));
  EXPECT_FLOAT_EQ(pc.animator->get_float("Speed"), 1.0f);
}

TEST_F(RaceTest, LandingAnimationIsKeptForExactlyOneIdleTick) {
  floor();
  game::PlayerController& pc = racer();
  press_jump();
  ASSERT_TRUE(run_until([&] { return pc.action_state == A::JUMP_LAND; }, 3));
  w.run_frames(1);  // JUMP_LAND → IDLE, waiting for the landing animation
  EXPECT_EQ(pc.action_state, A::IDLE);
  EXPECT_TRUE(pc.get_wait_for_animation());
  w.run_frames(1);  // the first IDLE tick skips the write and clears the flag
  EXPECT_EQ(pc.animator->get_integer("State"), static_cast<int>(game::PlayerAnimSate::JUMP_LAND));
  EXPECT_FALSE(pc.get_wait_for_animation());
  w.run_frames(1);
  EXPECT_EQ(pc.animator->get_integer("State"), static_cast<int>(game::PlayerAnimSate::IDLE));
}

TEST_F(RaceTest, DiveFromAJumpChargesInTheAirLungesAndLands) {
  floor();
  game::PlayerController& pc = racer();
  Tracer trace(*this, pc);
  trace.record();
  press_jump();
  trace.run(1, [&] { return pc.action_state == A::JUMP_START; });
  press_jump();
  trace.run(4, [&] { return trace.spans.size() > 7; });

  ASSERT_EQ(trace.actions(), (std::vector<A>{A::IDLE, A::CHARGE, A::JUMP_START, A::CHARGE_AIR,
                                             A::DIVE_START, A::DIVE_END, A::DIVE_LAND, A::IDLE}))
      << names(trace.actions());
  expect_timed(trace.duration(3), 0.5f, "the charge in the air");
  expect_timed(trace.duration(4), 0.2f, "the lunge");
  EXPECT_EQ(trace.spans[6].ticks, 1);
  EXPECT_FALSE(pc.get_can_dive()) << "one dive per jump";
  // The lunge goes forward (the body faces +z): it is the dive's whole velocity.
  EXPECT_GT(pc.rigidbody->position().z, 2.0f);
}

TEST_F(RaceTest, SecondTapAfterADiveIsIgnoredUntilTheNextJump) {
  floor();
  game::PlayerController& pc = racer();
  press_jump();
  ASSERT_TRUE(run_until([&] { return pc.action_state == A::JUMP_START; }, 1));
  press_jump();
  ASSERT_TRUE(run_until([&] { return pc.action_state == A::DIVE_END; }, 2));
  press_jump();  // a tap during the dive has no effect
  w.run_frames(2);
  EXPECT_EQ(pc.action_state, A::DIVE_END);
}

TEST_F(RaceTest, TapDuringTheCrouchIsConsumedAndStartsNoDive) {
  floor();
  game::PlayerController& pc = racer();
  Tracer trace(*this, pc);
  trace.record();
  press_jump();
  w.run_frames(3);
  trace.record();
  ASSERT_EQ(pc.action_state, A::CHARGE);
  press_jump();  // read (and cleared) by a CHARGE tick
  trace.run(3, [&] { return pc.action_state == A::IDLE && trace.spans.size() > 2; });
  EXPECT_EQ(trace.actions(),
            (std::vector<A>{A::IDLE, A::CHARGE, A::JUMP_START, A::JUMP_END, A::JUMP_LAND, A::IDLE}))
      << names(trace.actions());
  EXPECT_FALSE(input->fire_button_down());
}

TEST_F(RaceTest, ChargeKeepsTheDriveOfTheActionItCameFrom) {
  // From IDLE the crouch keeps the braking factor, so a stick held in the crouch drives the body
  // against the stick; from MOVE it keeps driving forward.
  struct Case {
    const char* name;
    bool running_first;
    float sign;
  };
  for (const Case c : {Case{"from idle", false, -1}, Case{"from a run", true, 1}}) {
    RaceWorld r;
    r.floor();
    game::PlayerController& pc = r.racer();
    if (c.running_first) {
      r.hold_stick({1, 0});
      r.w.run_frames(2);
      ASSERT_EQ(pc.action_state, A::MOVE) << c.name;
    }
    r.hold_stick({1, 0});
    r.press_jump();
    r.w.run_frames(1);
    ASSERT_EQ(pc.action_state, A::CHARGE) << c.name;
    const float vx0 = pc.rigidbody->velocity().x;
    r.w.run_frames(9);
    ASSERT_EQ(pc.action_state, A::CHARGE) << c.name;
    EXPECT_GT(c.sign * (pc.rigidbody->velocity().x - vx0), 1.0f) << c.name;
  }
}

TEST_F(RaceTest, TapInJumpEndWhileGroundedDivesInsteadOfLanding) {
  floor();
  game::PlayerController& pc = racer();
  pc.set_action_state(A::JUMP_END);  // standing on the floor, as after a short hop
  pc.set_action_state(A::IDLE);
  press_jump();
  ASSERT_TRUE(run_until([&] { return pc.action_state == A::JUMP_START; }, 1));
  ASSERT_TRUE(run_until([&] { return pc.action_state == A::JUMP_LAND; }, 3));
  ASSERT_TRUE(run_until([&] { return pc.action_state == A::IDLE; }, 1));
  ASSERT_TRUE(pc.get_can_dive());
  // Back in JUMP_END on the ground with the dive still allowed: the tap dives.
  pc.set_action_state(A::JUMP_END);
  press_jump();
  w.run_frames(1);
  EXPECT_EQ(pc.action_state, A::CHARGE_AIR);
  EXPECT_NEAR(pc.get_action_timer(), 0.5f, 1e-6f);
}

TEST_F(RaceTest, WalkingOrStandingOffAnEdgeFalls) {
  // A run off the platform's end with the stick held, and a stand with the platform taken away.
  {
    RaceWorld r;
    r.ground({0, -0.5f, 0}, {4, 1, 4}, "Platform");
    game::PlayerController& pc = r.racer({0, 1, 0});
    r.hold_stick({0, 1});
    ASSERT_TRUE(r.run_until([&] { return pc.action_state != A::IDLE; }, 0.5f));
    EXPECT_EQ(pc.action_state, A::MOVE);
    ASSERT_TRUE(r.run_until([&] { return pc.action_state == A::JUMP_END; }, 2));
    EXPECT_GT(pc.rigidbody->position().z, 2.0f);
    EXPECT_FALSE(pc.get_can_dive()) << "no jump was made";
  }
  {
    RaceWorld r;
    engine::GameObject& platform = r.ground({0, -0.5f, 0}, {4, 1, 4}, "Platform");
    game::PlayerController& pc = r.racer({0, 1, 0});
    platform.set_active(false);
    ASSERT_TRUE(r.run_until([&] { return pc.action_state == A::JUMP_END; }, 0.5f));
    EXPECT_FALSE(pc.get_is_grounded());
  }
}

TEST_F(RaceTest, StunTumblesUntilGroundedThenLandsAndFreezesRotationAgain) {
  floor();
  game::PlayerController& pc = racer();
  pc.rigidbody->set_position({0, 4, 0});
  pc.set_action_state(A::STUNNED);
  EXPECT_EQ(pc.rigidbody->constraints(), engine::RigidbodyConstraints::NONE);
  EXPECT_GT(engine::length(pc.get_torque()), 0.0f);
  w.run_frames(5);
  EXPECT_EQ(pc.action_state, A::STUNNED) << "still in the air";
  EXPECT_GT(engine::length(pc.rigidbody->angular_velocity()), 0.0f) << "the spin was applied";
  Tracer trace(*this, pc);
  trace.record();
  trace.run(3, [&] { return pc.action_state == A::IDLE; });
  EXPECT_EQ(trace.actions(), (std::vector<A>{A::STUNNED, A::DIVE_LAND, A::IDLE}))
      << names(trace.actions());
  EXPECT_EQ(trace.spans[1].ticks, 1);
  EXPECT_EQ(pc.rigidbody->constraints(), engine::RigidbodyConstraints::FREEZE_ROTATION);
  EXPECT_EQ(pc.rigidbody->angular_velocity(), Vec3(0));
}

TEST_F(RaceTest, GroundProbesFindGroundUnderAnyOfTheFiveFeet) {
  // The body floats (no gravity) one unit above y = 0; the probes reach from y = 0.1 to y = −0.2
  // at (0, 0) and the four corners (±0.5, ±0.5) along the world axes.
  struct Case {
    const char* name;
    Vec3 patch;         // centre of a 0.2-wide ground patch whose top is y = 0
    bool ground_layer;  // on the "Ground" layer
    float top = 0;      // height of the patch's top
    bool expected;
  };
  const Case cases[] = {
      {"centre", {0, 0, 0}, true, 0, true},
      {"front right", {0.5f, 0, 0.5f}, true, 0, true},
      {"back right", {0.5f, 0, -0.5f}, true, 0, true},
      {"front left", {-0.5f, 0, 0.5f}, true, 0, true},
      {"back left", {-0.5f, 0, -0.5f}, true, 0, true},
      {"between the feet", {0.5f, 0, 0}, true, 0, false},
      {"not ground", {0, 0, 0}, false, 0, false},
      {"too far below", {0.5f, 0, 0.5f}, true, -0.25f, false},
      {"within reach below", {0.5f, 0, 0.5f}, true, -0.15f, true},
      {"probe starts inside it", {0.5f, 0, 0.5f}, true, 0.15f, false},
  };
  for (const Case& c : cases) {
    for (float yaw : {0.0f, 45.0f}) {
      RaceWorld r;
      engine::GameObject& patch =
          r.solid("Patch", "Untagged", {c.patch.x, c.top - 0.5f, c.patch.z}, {0.2f, 1, 0.2f});
      if (c.ground_layer) patch.set_layer(engine::layers().name_to_layer("Ground"));
      game::PlayerController& pc = r.character({0, 1, 0}, false);
      pc.rigidbody->set_use_gravity(false);
      pc.set_go();
      // A turned body probes the same world points: the offsets do not turn with it.
      pc.rigidbody->set_rotation(engine::euler(0, yaw, 0));
      r.steps(2);
      EXPECT_EQ(pc.get_is_grounded(), c.expected) << c.name << " at yaw " << yaw;
    }
  }
}

TEST_F(RaceTest, SpeedCapDependsOnTheActionAndTheVerticalSpeedIsBounded) {
  game::CharacterTuning tuning;
  tuning.max_velocity_ground = 4;
  tuning.max_velocity_air = 5;
  tuning.max_velocity_dive = 6;
  tuning.max_velocity_air_free = 8;
  struct Case {
    PlayerActionState action;
    float cap;
  };
  const Case cases[] = {{A::IDLE, 4},       {A::MOVE, 4},    {A::JUMP_START, 5},
                        {A::DIVE_START, 6}, {A::STUNNED, 8}, {A::BUMPED, 8}};
  for (const Case& c : cases) {
    RaceWorld r;
    game::PlayerController& pc = r.character({0, 1, 0}, false, "Runner", tuning);
    pc.set_go();
    pc.set_action_state(c.action);
    EXPECT_FLOAT_EQ(pc.get_max_velocity(), c.cap) << game::to_string(c.action);
    for (Vec3 v : {Vec3(30, 25, 0), Vec3(-3, -40, 30)}) {
      pc.rigidbody->set_velocity(v);
      pc.clamp_velocity();
      const Vec3 out = pc.rigidbody->velocity();
      EXPECT_NEAR(horizontal(out), c.cap, 1e-4f) << game::to_string(c.action);
      EXPECT_NEAR(engine::length(engine::cross(engine::normalized(Vec3(out.x, 0, out.z)),
                                               engine::normalized(Vec3(v.x, 0, v.z)))),
                  0, 1e-4f)
          << "the direction is kept";
      EXPECT_FLOAT_EQ(out.y, v.y > 0 ? 10.0f : -10.0f);
    }
    // Slower than the cap: untouched.
    pc.rigidbody->set_velocity({1, 2, 1});
    pc.clamp_velocity();
    EXPECT_EQ(pc.rigidbody->velocity(), Vec3(1, 2, 1));
  }
}

TEST_F(RaceTest, StunnedBodyIsNeitherCappedNorTurnedByTheStep) {
  floor();
  game::PlayerController& pc = racer();
  pc.set_action_state(A::STUNNED);
  pc.rigidbody->set_velocity({25, 0, 0});
  steps(1);
  EXPECT_GT(horizontal(pc.rigidbody->velocity()), 20.0f);
  // Back in IDLE the same speed is capped at the ground cap.
  pc.set_action_state(A::IDLE);
  pc.rigidbody->set_velocity({25, 0, 0});
  steps(1);
  EXPECT_LE(horizontal(pc.rigidbody->velocity()), pc.max_velocity_ground + 1e-3f);
}

TEST_F(RaceTest, RunningTurnsTowardsTheStickAndKeepsFacingWhenStopped) {
  floor();
  game::PlayerController& pc = racer();
  hold_stick({1, 0});  // screen right is world +x
  w.run_seconds(1);
  EXPECT_EQ(pc.action_state, A::MOVE);
  // Capped at the ground speed before the step; the step adds one step of drive on top.
  EXPECT_NEAR(pc.rigidbody->velocity().x, pc.max_velocity_ground + pc.run_speed * 0.02f, 0.05f);
  EXPECT_TRUE(engine::approx(pc.rigidbody->forward(), {1, 0, 0}, 1e-3f))
      << engine::to_string(pc.rigidbody->forward());
  release_stick();
  w.run_seconds(1);
  EXPECT_EQ(pc.action_state, A::IDLE);
  EXPECT_LT(horizontal(pc.rigidbody->velocity()), 0.05f) << "idle brakes the body";
  EXPECT_TRUE(engine::approx(pc.rigidbody->forward(), {1, 0, 0}, 1e-3f));
}

TEST(CharacterTuningFeel, ARunningJumpClearsTheCoursesGaps) {
  // A run along +z at full speed towards a gap; the jump is pressed 1.8 m before the edge (the
  // crouch takes 0.2 s at 7 m/s), the dive (if any) as soon as the jump has started. A fall into
  // the gap ends in the catch volume below.
  struct Case {
    float gap;
    bool jump;
    bool dive;
    bool lands;
  };
  for (const Case c : {Case{2.5f, true, false, true}, Case{5.0f, true, false, true},
                       Case{2.5f, false, false, false}, Case{10.0f, true, false, false},
                       Case{10.0f, true, true, true}}) {
    RaceWorld r;
    r.ground({0, -0.5f, -20}, {6, 1, 40}, "Before");
    r.ground({0, -0.5f, c.gap + 20}, {6, 1, 40}, "After");
    r.volume("Catch", "Obstacle_Trigger", {0, -6, 0}, {50, 2, 200});
    game::PlayerController& pc = r.racer({0, 1, -15});
    r.hold_stick({0, 1});
    bool pressed = false, dived = false;
    const bool across = r.run_until(
        [&] {
          if (c.jump && !pressed && pc.rigidbody->position().z > -1.8f) {
            r.press_jump();
            pressed = true;
          }
          if (c.dive && !dived && pc.action_state == A::JUMP_START) {
            r.press_jump();
            dived = true;
          }
          return pc.player_state != game::PlayerState::GO ||
                 (pc.rigidbody->position().z > c.gap + 0.5f && pc.get_is_grounded() &&
                  pc.action_state == A::MOVE);
        },
        4);
    EXPECT_EQ(across && pc.player_state == game::PlayerState::GO, c.lands)
        << "gap " << c.gap << (c.jump ? " with" : " without") << " a jump"
        << (c.dive ? " and a dive" : "");
  }
}

TEST(CharacterJumpEffects, JumpAndDivePlayTheEffectAndOnlyThePlayersOwnSound) {
  for (bool bot : {false, true}) {
    RaceWorld r;
    auto& audio = r.w.make("Audio").add_component<game::AudioController>();
    r.floor();
    game::PlayerController& pc = r.racer({0, 1, 0}, bot);
    std::vector<std::int16_t> samples(400, 0);
    pc.jump_sound->clip = engine::AudioClip::from_samples("jump", 8000, 1, samples);
    auto* fx_channel = audio.game_object().get_components<engine::AudioSource>()[1];
    pc.set_action_state(A::JUMP_START);
    EXPECT_EQ(pc.fx_jump->play_count(), 1);
    pc.set_action_state(A::DIVE_START);
    EXPECT_EQ(pc.fx_jump->play_count(), 2);
    EXPECT_EQ(fx_channel->play_count(), bot ? 0 : 2) << (bot ? "bot" : "player");
  }
}
