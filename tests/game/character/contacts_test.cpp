// The character's reactions to the course's tagged volumes and to solid collisions, under real
// physics.

#include <gtest/gtest.h>

#include <string>

#include "race_fixture.h"

using A = game::PlayerActionState;
using engine::Vec3;

namespace {

constexpr float kStep = 0.02f;

/// The bonus multipliers: drive, speed cap, idle braking.
struct Bonuses {
  float move, max, braking;
};

void expect_bonuses(const game::PlayerController& pc, Bonuses b, const std::string& what) {
  EXPECT_FLOAT_EQ(pc.get_bonus_move_speed(), b.move) << what;
  EXPECT_FLOAT_EQ(pc.get_bonus_max_velocity(), b.max) << what;
  EXPECT_FLOAT_EQ(pc.get_run_acceleration_bonus(), b.braking) << what;
}

}  // namespace

TEST(CharacterContacts, EveryStepInAVolumePushesTheBodyAndSetsTheBonuses) {
  // A waiting character (READY: no movement logic, no speed cap) floating without gravity at the
  // origin, inside one volume. Once the overlap is under way, each physics step changes its
  // velocity by the volume's push, whatever the character state.
  struct Case {
    const char* name;
    const char* tag;
    const char* object_name;
    Vec3 offset;      // volume centre relative to the character
    float yaw;        // volume turn about y (its forward is +z turned by this)
    Vec3 dv;          // velocity change per step
    Bonuses bonuses;  // after the stay
  };
  const Case cases[] = {
      // Acceleration along the pad's forward (+x here) × 20; cap × 1.5.
      {"boost pad", "Boost_Pad", "Pad", {0, 0, 0}, 90, {20 * kStep, 0, 0}, {1, 1.5f, 1}},
      {"slime", "Slime", "Slime", {0, 0, 0}, 0, {0, 0, 0}, {0.6f, 1.2f, 0.1f}},
      // d = (2, 0, 0): the swirl t = (0, 0, 1) plus 0.45 of the pull towards the centre, × 15.
      {"boost disc", "Boost_Disc", "Disc", {2, 0, 0}, 0, Vec3(6.75f, 0, 15) * kStep, {1, 1, 1}},
      // Straight above: no horizontal offset, so only the vertical push (a velocity change).
      {"bumper above", "Bumper", "Bumper", {0, 1.5f, 0}, 0, {0, 6, 0}, {1, 3, 1}},
      {"bumper to the side", "Bumper", "Bumper", {-2, 0, 0}, 0, {10, 6, 0}, {1, 3, 1}},
      // Another character's bump volume ("Player"): the same push × 10 as an acceleration.
      {"bumper named Player",
       "Bumper",
       "Player",
       {-2, 0, 0},
       0,
       Vec3(100, 60, 0) * kStep,
       {1, 1, 1}},
  };
  for (const Case& c : cases) {
    RaceWorld r;
    game::PlayerController& pc = r.character({0, 1, 0}, true);
    pc.rigidbody->set_use_gravity(false);
    engine::GameObject& v = r.volume(c.object_name, c.tag, Vec3(0, 1, 0) + c.offset, {6, 6, 6});
    v.transform().set_rotation(engine::euler(0, c.yaw, 0));
    r.steps(3);
    const Vec3 before = pc.rigidbody->velocity();
    r.steps(1);
    const Vec3 dv = pc.rigidbody->velocity() - before;
    // (The disc's pull follows the body, which has drifted a few centimetres by now.)
    EXPECT_TRUE(engine::approx(dv, c.dv, 1e-2f))
        << c.name << ": " << engine::to_string(dv) << " vs " << engine::to_string(c.dv);
    expect_bonuses(pc, c.bonuses, c.name);
    EXPECT_EQ(pc.player_state, game::PlayerState::READY) << c.name;
  }
}

TEST(CharacterContacts, PusherStunsAndThrowsTheBodyAfreshEveryStep) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.racer();
  // A long pusher facing +x: the body stays inside it for several steps.
  engine::GameObject& pusher = r.volume("Pusher", "Pusher", {4, 1, 0}, {4, 4, 12});
  pusher.transform().set_rotation(engine::euler(0, 90, 0));
  ASSERT_TRUE(r.run_until([&] { return pc.action_state == A::STUNNED; }, 0.2f))
      << game::to_string(pc.action_state);
  r.steps(1);
  for (int i = 0; i < 6; ++i) {
    const float x0 = pc.rigidbody->position().x;
    r.steps(1);
    // Each step starts from the pusher's throw alone, (12, 6) along its forward and up; after
    // the step the overlap zeroes the velocity again and queues the next throw.
    EXPECT_NEAR(pc.rigidbody->position().x - x0, 12 * kStep, 0.02f) << "step " << i;
    EXPECT_EQ(pc.rigidbody->velocity(), Vec3(0)) << "step " << i;
    EXPECT_EQ(pc.action_state, A::STUNNED);
    EXPECT_GT(pc.get_action_timer(), 0.05f) << "held at 0.1 while in the pusher";
    EXPECT_FLOAT_EQ(pc.get_bonus_max_velocity(), 3);
  }
}

TEST(CharacterContacts, LeavingAnyVolumeResetsEveryBonusUntilTheNextStay) {
  // Two overlapping volumes; one of them is moved away. Exits come before the stays of a step,
  // so what the remaining volume's stay sets is all that is left.
  struct Case {
    const char* name;
    const char* leaving;  // tag of the volume that moves away
    Bonuses inside_both;
    Bonuses after;
  };
  const Case cases[] = {
      // The pad's stay comes last (it was enabled last): its cap wins while in both.
      {"pad leaves, slime stays", "Boost_Pad", {0.6f, 1.5f, 0.1f}, {0.6f, 1.2f, 0.1f}},
      {"slime leaves, pad stays", "Slime", {0.6f, 1.5f, 0.1f}, {1, 1.5f, 1}},
  };
  for (const Case& c : cases) {
    RaceWorld r;
    game::PlayerController& pc = r.character({0, 1, 0}, true);
    pc.rigidbody->set_use_gravity(false);
    engine::GameObject& slime = r.volume("Slime", "Slime", {0, 1, 0}, {6, 6, 6});
    engine::GameObject& pad = r.volume("Pad", "Boost_Pad", {0, 1, 0}, {6, 6, 6});
    pad.transform().set_rotation(engine::euler(0, 0, 0));
    r.steps(3);
    expect_bonuses(pc, c.inside_both, std::string(c.name) + " (inside both)");
    engine::GameObject& leaving = std::string(c.leaving) == "Slime" ? slime : pad;
    leaving.transform().set_position({100, 1, 0});
    r.steps(2);
    expect_bonuses(pc, c.after, c.name);
  }
  // Out of every volume: all back to 1.
  RaceWorld r;
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  pc.rigidbody->set_use_gravity(false);
  engine::GameObject& slime = r.volume("Slime", "Slime", {0, 1, 0}, {6, 6, 6});
  r.steps(3);
  slime.transform().set_position({100, 1, 0});
  r.steps(2);
  expect_bonuses(pc, {1, 1, 1}, "left the slime");
}

TEST(CharacterContacts, SlimeSlowsTheRunAndBoostPadLiftsTheCap) {
  struct Case {
    const char* name;
    const char* tag;
    float yaw;
    float expected_speed;  // steady speed running along +z (cap, plus one step of drive)
  };
  const game::CharacterTuning t;
  const Case cases[] = {
      {"plain floor", nullptr, 0, t.max_velocity_ground + t.run_speed * kStep},
      {"slime", "Slime", 0, t.max_velocity_ground * 1.2f + t.run_speed * 0.6f * kStep},
      {"boost pad", "Boost_Pad", 0, t.max_velocity_ground * 1.5f + (t.run_speed + 20) * kStep},
  };
  for (const Case& c : cases) {
    RaceWorld r;
    r.ground({0, -0.5f, 0}, {10, 1, 200});
    if (c.tag) r.volume(c.tag, c.tag, {0, 1, 0}, {10, 3, 200});
    game::PlayerController& pc = r.racer({0, 1, -90});
    r.hold_stick({0, 1});
    r.w.run_seconds(2);
    EXPECT_NEAR(pc.rigidbody->velocity().z, c.expected_speed, 0.05f) << c.name;
  }
}

TEST(CharacterContacts, DiveEndsOnAnySolidButAnObstacle) {
  struct Case {
    const char* wall_tag;
    A expected;
  };
  for (const Case c : {Case{"Untagged", A::DIVE_LAND}, Case{"Obstacle_Trigger", A::DIVE_END}}) {
    RaceWorld r;
    r.floor();
    r.solid("Wall", c.wall_tag, {0, 4, 2}, {6, 4, 1});
    game::PlayerController& pc = r.racer();
    // In mid-dive, high above the floor and flying at the wall.
    pc.rigidbody->set_position({0, 4, 0});
    pc.set_action_state(A::DIVE_END);
    pc.rigidbody->set_velocity({0, 0, 8});
    // A collision that ends the dive lands it at once (the landing is written for one tick).
    r.run_until([&] { return pc.action_state != A::DIVE_END; }, 0.4f);
    if (c.expected == A::DIVE_LAND) {
      EXPECT_EQ(pc.animator->get_integer("State"),
                static_cast<int>(game::PlayerAnimSate::DIVE_LAND));
      EXPECT_NE(pc.action_state, A::DIVE_END);
    } else {
      EXPECT_EQ(pc.action_state, A::DIVE_END);
    }
    EXPECT_GT(pc.rigidbody->position().y, 3.0f) << "still in the air: the wall ended it";
    EXPECT_EQ(pc.player_state, game::PlayerState::GO) << "a solid obstacle block does not kill";
  }
}
