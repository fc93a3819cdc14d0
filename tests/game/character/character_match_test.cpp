// The character's state machine as the match drives it: start, finish, the last slot, deaths and
// the return to a checkpoint, in the match scene under real physics.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics_world.h"
#include "game/bots/bot_controller.h"
#include "game/bots/check_point_zone.h"
#include "match_fixture.h"

using engine::Vec3;
using game::PlayerState;

namespace {

constexpr float kFrame = TestWorld::kFrame;

/// The match scene with a finish volume and an obstacle volume far off the course, where a test
/// puts a character to make it finish or die, and a round of 15 bots running.
class CharacterMatchTest : public MatchTest {
 protected:
  static constexpr Vec3 kFinish{300, 50, 0};
  static constexpr Vec3 kObstacle{-300, 50, 0};

  void SetUp() override {
    volume("FinishVolume", "Finish_Trigger", kFinish);
    volume("ObstacleVolume", "Obstacle_Trigger", kObstacle);
    set_profile(true);
    load();
    play();
    ASSERT_EQ(state(), game::GameState::MATCHMAKING);
    ASSERT_EQ(live_bots(), 15);
  }

  engine::GameObject& volume(const std::string& name, const std::string& tag, Vec3 at,
                             engine::GameObject* parent = nullptr, Vec3 size = {6, 6, 6}) {
    engine::GameObject& g = w.make(name, parent);
    g.transform().set_position(at);
    g.set_tag(tag);
    auto& box = g.add_component<engine::BoxCollider>();
    box.set_size(size);
    box.set_is_trigger(true);
    return g;
  }
  /// A checkpoint zone under `course` (its box 4 wide, 2 high), at world point `at`.
  game::CheckPointZone& zone(engine::GameObject& course, Vec3 at) {
    engine::GameObject& g = volume("Checkpoint", "CheckPoint_Zone", at, &course, {4, 2, 4});
    return g.add_component<game::CheckPointZone>();
  }
  game::PlayerController& bot(int k) {
    return *bots->get_player_bots().at(static_cast<std::size_t>(k));
  }
  /// Puts a character's body at `at`; the contact is reported after the next physics step.
  void teleport(game::PlayerController& pc, Vec3 at) {
    pc.rigidbody->set_position(at);
    pc.rigidbody->set_velocity(Vec3(0));
    const long target = w.scene.service<engine::PhysicsWorld>().step_count() + 1;
    while (w.scene.service<engine::PhysicsWorld>().step_count() < target) w.run_frames(1);
  }
  bool visible(const game::PlayerController& pc) const {
    return pc.game_object().active_in_hierarchy();
  }
  /// Frames until `pc` shows again (at most `seconds`); the game time it reappeared at, or −1.
  float time_visible_again(game::PlayerController& pc, float seconds) {
    const float end = w.scene.time().time() + seconds;
    while (w.scene.time().time() < end) {
      w.run_frames(1);
      if (visible(pc)) return w.scene.time().time();
    }
    return -1;
  }
};

}  // namespace

TEST_F(CharacterMatchTest, FinishCountsOnlyWhileRacing) {
  // During matchmaking the bots wait (READY): the finish does nothing.
  game::PlayerController& waiting = bot(0);
  ASSERT_EQ(waiting.player_state, PlayerState::READY);
  teleport(waiting, kFinish);
  EXPECT_EQ(waiting.player_state, PlayerState::READY);
  EXPECT_TRUE(visible(waiting));
  EXPECT_EQ(match->get_winners_count(), 0);

  run_to_go();
  ASSERT_EQ(state(), game::GameState::GO);
  game::PlayerController& racer = bot(1);
  ASSERT_EQ(racer.player_state, PlayerState::GO);
  teleport(racer, kFinish);
  // An ordinary finish takes a slot and hides the bot.
  EXPECT_EQ(match->get_winners_count(), 1);
  EXPECT_EQ(racer.player_state, PlayerState::INACTIVE);
  EXPECT_FALSE(visible(racer));
  EXPECT_EQ(state(), game::GameState::GO);
}

TEST_F(CharacterMatchTest, BotTakingTheLastSlotStaysInSightIdleAndStill) {
  run_to_go();
  const int slots = match->get_winners_max();
  ASSERT_EQ(slots, 12);
  for (int k = 0; k < slots - 1; ++k) teleport(bot(k), kFinish);
  ASSERT_EQ(match->get_winners_count(), slots - 1);
  ASSERT_EQ(state(), game::GameState::GO);

  game::PlayerController& last = bot(slots - 1);
  last.rigidbody->set_velocity({3, 0, 3});
  teleport(last, kFinish);
  ASSERT_EQ(state(), game::GameState::LOST);
  // The round's end reached the finisher while it was in WIN: only LOST is stored.
  EXPECT_EQ(last.player_state, PlayerState::LOST);
  EXPECT_TRUE(visible(last));
  EXPECT_FALSE(last.get_bot_controller()->is_go());
  EXPECT_EQ(last.action_state, game::PlayerActionState::IDLE);
  EXPECT_EQ(last.get_anim_state(), game::PlayerAnimSate::IDLE);
  EXPECT_EQ(last.animator->get_integer("State"), 1);
  EXPECT_EQ(rig->get_target(), &last.transform());
  EXPECT_TRUE(engine::approx(rig->transform().position(), last.transform().position(), 0.5f))
      << "the camera jumped to the bot";
  // The bots still racing were stopped and hidden; the other finishers stay hidden.
  for (int k = slots; k < 15; ++k) {
    EXPECT_EQ(bot(k).player_state, PlayerState::INACTIVE) << k;
    EXPECT_FALSE(visible(bot(k))) << k;
  }
  EXPECT_FALSE(visible(bot(0)));
  // Standing still: it stays where it finished.
  const Vec3 at = last.rigidbody->position();
  w.run_seconds(0.5f);
  EXPECT_LT(engine::length(
                Vec3(last.rigidbody->position().x - at.x, 0, last.rigidbody->position().z - at.z)),
            0.01f);
}

TEST_F(CharacterMatchTest, ObstacleHidesABotForOneSecondAndItRacesOnFromItsCheckpoint) {
  run_to_go();
  game::CheckPointZone& cp = zone(match->current_level->game_object(), {0, 1, 30});
  game::PlayerController& pc = bot(2);
  teleport(pc, {0, 1, 30});
  ASSERT_EQ(pc.get_checkpoint_zone(), &cp);
  pc.rigidbody->set_rotation(engine::euler(0, 90, 0));

  teleport(pc, kObstacle);
  const float died = w.scene.time().time();
  EXPECT_EQ(pc.player_state, PlayerState::INACTIVE);
  EXPECT_FALSE(visible(pc));
  const float back = time_visible_again(pc, 2);
  ASSERT_GT(back, 0) << "never came back";
  EXPECT_NEAR(back - died, 1.0f, 1.5f * kFrame);
  EXPECT_EQ(pc.player_state, PlayerState::GO);
  EXPECT_TRUE(pc.get_bot_controller()->is_go());
  EXPECT_TRUE(engine::approx(pc.rigidbody->rotation(), engine::identity()));
  const engine::Bounds b = cp.game_object().get_component<engine::BoxCollider>()->bounds();
  const Vec3 p = pc.rigidbody->position();
  EXPECT_TRUE(p.x >= b.min().x && p.x <= b.max().x && p.y >= b.min().y && p.y <= b.max().y &&
              p.z >= b.min().z && p.z <= b.max().z)
      << engine::to_string(p);
  EXPECT_EQ(match->get_lives(), 3) << "a bot's death costs the player nothing";
}

TEST_F(CharacterMatchTest, WithoutACheckpointOfThisCourseABotReturnsToItsOwnSpawnPoint) {
  // Zones of another course (the character carries them over from an earlier round), or none at
  // all: the spawn point is the only safe place on this course.
  run_to_go();
  engine::GameObject* other_course = nullptr;
  for (auto* c : courses)
    if (c != &match->current_level->game_object()) other_course = c;
  ASSERT_NE(other_course, nullptr);
  other_course->set_active(true);  // so its zone can be entered
  zone(*other_course, {0, 40, 60});
  struct Case {
    const char* name;
    int bot;
    bool enter_other_zone;
  };
  for (const Case c : {Case{"no zone", 3, false}, Case{"another course's zone", 4, true}}) {
    game::PlayerController& pc = bot(c.bot);
    const Vec3 spawn = builders[static_cast<std::size_t>(match->get_current_level_index())]
                           ->spawn_points.at(static_cast<std::size_t>(c.bot + 1))
                           ->position();
    if (c.enter_other_zone) {
      teleport(pc, {0, 40, 60});
      ASSERT_NE(pc.get_checkpoint_zone(), nullptr) << c.name;
    }
    teleport(pc, kObstacle);
    ASSERT_GT(time_visible_again(pc, 2), 0) << c.name;
    EXPECT_TRUE(engine::approx(pc.rigidbody->position(), spawn, 1e-3f))
        << c.name << ": " << engine::to_string(pc.rigidbody->position()) << " vs "
        << engine::to_string(spawn);
    EXPECT_EQ(pc.player_state, PlayerState::GO) << c.name;
  }
}

TEST_F(CharacterMatchTest, BotKilledJustBeforeTheRoundEndsComesBackRacingButHidden) {
  run_to_go();
  zone(match->current_level->game_object(), {0, 1, 30});
  game::PlayerController& pc = bot(5);
  teleport(pc, {0, 1, 30});
  teleport(pc, kObstacle);
  w.run_seconds(0.5f);
  match->on_button_leave();  // the round ends as lost
  ASSERT_EQ(state(), game::GameState::LOST);
  EXPECT_EQ(pc.player_state, PlayerState::LOST) << "stored only: the bot was not racing";
  w.run_seconds(0.6f);
  // Its delayed call still came: placed again, but not reactivated, since it was not INACTIVE.
  EXPECT_EQ(pc.player_state, PlayerState::GO);
  EXPECT_FALSE(visible(pc));
}

TEST_F(CharacterMatchTest, PlayersDeathsCostLivesAndTheLastOneKeepsItHidden) {
  run_to_go();
  zone(match->current_level->game_object(), {0, 1, 30});
  teleport(*player, {0, 1, 30});
  for (int death = 1; death <= 2; ++death) {
    controls->virtual_stick->axis = {1, 0};
    controls->virtual_stick->velocity = 1;
    teleport(*player, kObstacle);
    EXPECT_EQ(match->get_lives(), 3 - death);
    EXPECT_FALSE(visible(*player));
    ASSERT_GT(time_visible_again(*player, 2), 0) << "death " << death;
    EXPECT_EQ(player->player_state, PlayerState::GO);
    EXPECT_EQ(controls->virtual_stick->velocity, 0) << "the stick was reset";
    EXPECT_EQ(rig->get_target(), &player->transform());
    EXPECT_TRUE(engine::approx(rig->transform().position(), player->transform().position(), 0.5f))
        << "the camera was snapped";
  }
  teleport(*player, kObstacle);
  EXPECT_EQ(match->get_lives(), 0);
  EXPECT_EQ(state(), game::GameState::LOST);
  EXPECT_EQ(time_visible_again(*player, 2), -1) << "no lives left: it stays hidden";
}

TEST_F(CharacterMatchTest, ObstacleTouchedWhileWaitingOnlyStoresDeath) {
  game::PlayerController& pc = bot(6);
  teleport(pc, kObstacle);
  EXPECT_EQ(pc.player_state, PlayerState::DEATH);
  EXPECT_TRUE(visible(pc));
  pc.rigidbody->set_position(engine::Vec3(0, 1, 10));
  run_to_go();
  EXPECT_EQ(pc.player_state, PlayerState::GO) << "the start still releases it";
}
