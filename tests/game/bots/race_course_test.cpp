// A whole race on a small course under real physics: three straight elements laid end to end by
// the course builder, a navigation zone per element, a checkpoint over the start, a catch volume
// underneath and a finish line. The roster's bots and the player's character (on an injected
// stick) must all get to the finish.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/bots/bot_zone.h"
#include "game/bots/bots_manager.h"
#include "game/bots/check_point_zone.h"
#include "game/flow/level_builder.h"
#include "game/flow/level_element.h"
#include "race_fixture.h"

using engine::Vec3;

namespace {

/// Remembers every character that crossed the finish (the volume is told of its contacts too).
class FinishRecorder : public engine::Behaviour {
 public:
  std::set<const engine::GameObject*> crossed;
  std::vector<float> times;
  void on_trigger_enter(engine::Collider& other) override {
    const engine::GameObject* who = &other.game_object();
    if (other.attached_rigidbody()) who = &other.attached_rigidbody()->game_object();
    if (crossed.insert(who).second) times.push_back(time().time());
  }
};

/// The course: elements 30 long and 12 wide along +z, walls on both sides, the finish at z = 80.
struct CourseWorld : RaceWorld {
  static constexpr float kLength = 30, kWidth = 12, kFinishZ = 80;
  game::LevelBuilder* level = nullptr;
  game::BotsManager* roster = nullptr;
  FinishRecorder* finish = nullptr;

  CourseWorld() {
    engine::GameObject& course = w.make("Course");
    level = &course.add_component<game::LevelBuilder>();
    for (int e = 0; e < 3; ++e) {
      engine::GameObject& element = w.make("Straight_" + std::to_string(e), &course);
      element.add_component<game::LevelElement>();
      w.make("Head_Point", &element, {0, 0, kLength});
      engine::GameObject& f = w.make("Floor", &element, {0, -0.5f, kLength / 2});
      f.set_layer(engine::layers().name_to_layer("Ground"));
      f.add_component<engine::BoxCollider>().set_size({kWidth, 1, kLength});
      for (float side : {-1.0f, 1.0f})
        w.make("Wall", &element, {side * (kWidth / 2 + 0.5f), 1.5f, kLength / 2})
            .add_component<engine::BoxCollider>()
            .set_size({1, 3, kLength});
    }
    level->build();
    solid("EndWall", "Untagged", {0, 1.5f, 3 * kLength + 0.5f}, {kWidth, 3, 1});

    // Zones: the start, the middle, and past the finish (the last one leads to itself).
    auto zone = [&](const char* name, float z0, float z1) -> game::BotZone& {
      return volume(name, "Bot_Zone", {0, 1.5f, (z0 + z1) / 2}, {kWidth - 2, 3, z1 - z0}, &course)
          .add_component<game::BotZone>();
    };
    game::BotZone& start = zone("Zone_Start", 0, 10);
    game::BotZone& middle = zone("Zone_Middle", 35, 50);
    game::BotZone& end = zone("Zone_End", kFinishZ + 2, 3 * kLength - 1);
    start.next_zone = {middle};
    middle.next_zone = {end};
    volume("Checkpoint", "CheckPoint_Zone", {0, 1.5f, 5}, {kWidth - 2, 3, 8}, &course)
        .add_component<game::CheckPointZone>();
    volume("Catch", "Obstacle_Trigger", {0, -10, 45}, {200, 2, 300}, &course);
    finish = &volume("Finish", "Finish_Trigger", {0, 1.5f, kFinishZ}, {kWidth, 3, 1}, &course)
                  .add_component<FinishRecorder>();

    for (int k = 0; k < 16; ++k)
      level->spawn_points.emplace_back(
          w.make("Spawn_" + std::to_string(k), &course,
                 {static_cast<float>(k % 4) * 2.5f - 3.75f, 1, 2 + static_cast<float>(k / 4) * 2})
              .transform());
    match->current_level = *level;
    roster = &match->game_object().add_component<game::BotsManager>();
    roster->player_prefab = game::make_character_template();
    match->bots_manager = *roster;
  }
};

}  // namespace

TEST(RaceCourse, FifteenReleasedBotsReachTheFinishWithinAMinute) {
  CourseWorld c;
  c.w.run_frames(1);
  c.roster->bot_count = 15;
  c.roster->spawn_bots();
  c.w.run_seconds(2);  // the countdown: bots enter their start zone while waiting
  c.roster->set_go();
  const float start = c.w.scene.time().time();
  c.run_until([&] { return c.finish->crossed.size() == 15; }, 60);
  EXPECT_EQ(c.finish->crossed.size(), 15u);
  for (const auto& b : c.roster->get_player_bots()) {
    EXPECT_FALSE(b->game_object().active_self()) << "a finisher vanishes at the line";
  }
  ASSERT_FALSE(c.finish->times.empty());
  EXPECT_LT(c.finish->times.back() - start, 60.0f);
}

TEST(RaceCourse, PlayersCharacterOnTheStickReachesTheFinish) {
  CourseWorld c;
  game::PlayerController& pc = c.character(c.level->spawn_points[0]->position(), false, "Player");
  c.w.run_frames(3);
  pc.set_go();
  // The thumb keeps the stick pointed at the finish line's centre (screen up is world +z).
  bool jumped = false;
  const bool finished = c.run_until(
      [&] {
        const Vec3 p = pc.rigidbody->position();
        c.hold_stick({-p.x, CourseWorld::kFinishZ - p.z});
        if (!jumped && p.z > 40) {  // one jump on the way, to show the run survives it
          c.press_jump();
          jumped = true;
        }
        return !c.finish->crossed.empty();
      },
      30);
  EXPECT_TRUE(finished);
  EXPECT_EQ(pc.player_state, game::PlayerState::INACTIVE) << "the finish took the character";
}
