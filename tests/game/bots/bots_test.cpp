// The bot roster and the bots' steering: spawning on a course's points, destroying, releasing and
// stopping, zone choice, jump requests and the steering direction.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_zone.h"
#include "game/bots/bots_manager.h"
#include "game/flow/level_builder.h"
#include "race_fixture.h"

using engine::Vec3;
using game::BotController;
using game::BotZone;
using game::PlayerState;

namespace {

/// The race scene plus a course (a floor and `points` spawn points, each turned 90°, so a bot
/// that took the point's rotation would show it) and a roster on the match object.
struct RosterWorld : RaceWorld {
  game::LevelBuilder* level = nullptr;
  game::BotsManager* roster = nullptr;

  explicit RosterWorld(int points = 16) {
    floor();
    engine::GameObject& course = w.make("Course");
    level = &course.add_component<game::LevelBuilder>();
    for (int k = 0; k < points; ++k) {
      engine::GameObject& p =
          w.make("Spawn_" + std::to_string(k), &course,
                 {static_cast<float>(k % 4) * 2 - 3, 1, static_cast<float>(k / 4) * 2 - 3});
      p.transform().set_rotation(engine::euler(0, 90, 0));
      level->spawn_points.emplace_back(p.transform());
    }
    match->current_level = *level;
    roster = &match->game_object().add_component<game::BotsManager>();
    roster->player_prefab = game::make_character_template();
    match->bots_manager = *roster;
    w.run_frames(1);
  }
  int live_bots() const {
    int n = 0;
    for (const auto& b : roster->get_player_bots())
      if (b) ++n;
    return n;
  }
};

/// A navigation zone (box trigger tagged "Bot_Zone") at `center`.
BotZone& make_zone(RaceWorld& r, const std::string& name, Vec3 center, Vec3 size = {4, 2, 4}) {
  engine::GameObject& go = r.volume(name, "Bot_Zone", center, size);
  return go.add_component<BotZone>();
}

}  // namespace

TEST(BotsManager, SpawnsBotsOnPointsOneToNFacingTheIdentityWithSeededSkins) {
  RosterWorld r;
  r.roster->bot_count = 15;
  engine::random().set_seed(77);
  r.roster->spawn_bots();
  engine::Random expected(77);

  ASSERT_EQ(r.roster->get_player_bots().size(), 15u);
  for (int k = 0; k < 15; ++k) {
    game::PlayerController* bot = r.roster->get_player_bots()[static_cast<std::size_t>(k)].get();
    ASSERT_NE(bot, nullptr);
    EXPECT_FALSE(bot->is_local);
    EXPECT_NE(bot->get_bot_controller(), nullptr);
    EXPECT_EQ(bot->player_state, PlayerState::READY);
    EXPECT_EQ(bot->transform().parent(), &r.match->transform()) << "bots live under the match";
    EXPECT_TRUE(engine::approx(bot->rigidbody->position(),
                               r.level->spawn_points[static_cast<std::size_t>(k + 1)]->position()))
        << "bot " << k;
    EXPECT_TRUE(engine::approx(bot->rigidbody->rotation(), engine::identity())) << "bot " << k;
    EXPECT_EQ(bot->get_current_skin_index(), expected.range(0, 24)) << "bot " << k;
    EXPECT_FLOAT_EQ(bot->rigidbody->max_angular_velocity(), 14);
  }
}

TEST(BotsManager, KillingDestroysTheLiveBotsOnceAndNothingBeforeASpawn) {
  RosterWorld r;
  r.roster->kill_bots();  // before any spawn: nothing to do
  r.w.run_frames(1);
  r.roster->bot_count = 4;
  r.roster->spawn_bots();
  ASSERT_EQ(r.live_bots(), 4);
  r.roster->get_player_bots()[1]->game_object().scene().destroy(
      r.roster->get_player_bots()[1]->game_object());
  r.w.run_frames(1);
  r.roster->kill_bots();
  r.roster->kill_bots();  // the second call finds nothing alive
  r.w.run_frames(1);
  EXPECT_EQ(r.live_bots(), 0);
  EXPECT_EQ(r.roster->get_player_bots().size(), 4u) << "the array itself stays";
  EXPECT_EQ(r.match->game_object().transform().children().size(), 0u);
}

TEST(BotsManager, ReleasesAndStopsEveryBotAndAnEmptyRosterDoesNothing) {
  {
    RosterWorld r;
    r.roster->bot_count = 0;
    r.roster->spawn_bots();
    EXPECT_TRUE(r.roster->get_player_bots().empty());
    r.roster->set_go();
    r.roster->set_lost();
    r.roster->kill_bots();
    r.w.run_frames(1);
  }
  RosterWorld r;
  r.roster->bot_count = 3;
  r.roster->spawn_bots();
  r.roster->set_go();
  for (const auto& b : r.roster->get_player_bots()) {
    EXPECT_EQ(b->player_state, PlayerState::GO);
    EXPECT_TRUE(b->get_bot_controller()->is_go());
  }
  r.roster->set_lost();
  for (const auto& b : r.roster->get_player_bots()) {
    EXPECT_EQ(b->player_state, PlayerState::INACTIVE);
    EXPECT_FALSE(b->game_object().active_self());
  }
}

TEST(BotsManager, ACourseWithTooFewPointsGetsTheBotsItHasPointsFor) {
  RosterWorld r(5);  // the player's point and four more
  r.roster->bot_count = 7;
  r.roster->spawn_bots();
  EXPECT_EQ(r.live_bots(), 4);
  EXPECT_EQ(r.roster->get_player_bots().size(), 4u);
  int lines = 0;
  for (const auto& l : r.w.log_lines())
    if (l.find("spawn points for 4 of 7 bots") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  r.roster->set_go();  // every entry is a live bot

  // No course loaded at all: nothing to stand on, so no bots, and the reason in the log.
  RosterWorld none;
  none.match->current_level = nullptr;
  none.roster->bot_count = 3;
  none.roster->spawn_bots();
  EXPECT_TRUE(none.roster->get_player_bots().empty());
  EXPECT_TRUE(none.w.logged("BotsManager: no current course to spawn bots from"));
}

TEST(BotController, SetGoTwiceStartsTheSteeringOnce) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  pc.set_go();
  ASSERT_TRUE(bot.is_go());
  ASSERT_TRUE(bot.call_method("random_jump"));  // a jump request after the start
  pc.set_go();                                  // already racing: nothing is entered again
  EXPECT_TRUE(bot.is_tap()) << "the second set_go did not restart the steering";
}

TEST(BotController, JumpRequestsBeforeTheStartAreDropped) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  r.volume("Bump", "Bot_Bump", {0, 1, 0}, {4, 4, 4});
  r.steps(2);  // entered during the countdown
  pc.set_go();
  EXPECT_FALSE(bot.is_tap());
}

TEST(BotController, BumpVolumeAsksForOneJump) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  pc.set_go();
  pc.set_enabled(false);  // the test reads the request instead of the character
  r.volume("Bump", "Bot_Bump", {0, 1, 0}, {4, 4, 4});
  r.steps(3);
  EXPECT_TRUE(bot.is_tap());
  EXPECT_FALSE(bot.is_tap()) << "the read consumed it";
}

TEST(BotController, StoppedBotsSteerNowhereAndRacingBotsHeadForTheGoal) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  // Before any zone, the goal is where the body stood at init (the origin, before placement).
  EXPECT_EQ(bot.next_goal, Vec3(0));
  bot.next_goal = {3, 5, 4};
  r.steps(2);
  EXPECT_EQ(bot.movement_vector(), Vec3(0)) << "not released";
  pc.set_go();
  r.steps(1);
  const Vec3 to_goal = bot.next_goal - pc.rigidbody->position();
  EXPECT_TRUE(engine::approx(bot.movement_vector(), engine::normalized(to_goal), 1e-3f));
  // The goal lies above: the steering keeps its vertical part, and the character's drive the
  // shorter horizontal part.
  EXPECT_GT(bot.movement_vector().y, 0.5f);
  r.w.run_frames(1);
  EXPECT_NEAR(engine::length(pc.get_movement_vector()), horizontal(bot.movement_vector()), 1e-3f);
  bot.stop();
  r.steps(1);
  EXPECT_EQ(bot.movement_vector(), Vec3(0));
  EXPECT_EQ(bot.next_goal, Vec3(3, 5, 4)) << "a stopped bot keeps its goal";
}

TEST(BotController, EnteringAZoneAimsAtARandomSuccessorEachTimeUniformly) {
  RaceWorld r;
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  BotZone& single = make_zone(r, "Single", {0, 1, -20});
  BotZone& fork = make_zone(r, "Fork", {20, 1, -20});
  BotZone& next = make_zone(r, "Next", {0, 1, 20});
  std::vector<BotZone*> branches = {&make_zone(r, "Left", {-20, 1, 40}),
                                    &make_zone(r, "Mid", {0, 1, 40}),
                                    &make_zone(r, "Right", {20, 1, 40})};
  single.next_zone = {next};
  for (BotZone* b : branches) fork.next_zone.emplace_back(*b);
  r.w.run_frames(1);

  auto* single_box = single.game_object().get_component<engine::BoxCollider>();
  auto* fork_box = fork.game_object().get_component<engine::BoxCollider>();
  for (int i = 0; i < 50; ++i) {
    bot.on_trigger_enter(*single_box);
    ASSERT_EQ(bot.current_zone.get(), &next);
  }
  const engine::Bounds nb = next.game_object().get_component<engine::BoxCollider>()->bounds();
  EXPECT_GE(bot.next_goal.z, nb.min().z);
  EXPECT_LE(bot.next_goal.z, nb.max().z);

  std::map<BotZone*, int> seen;
  const int entries = 6000;
  for (int i = 0; i < entries; ++i) {
    bot.on_trigger_enter(*fork_box);  // re-entering the same zone draws afresh
    ++seen[bot.current_zone.get()];
  }
  for (BotZone* b : branches)
    EXPECT_NEAR(seen[b], entries / 3.0, entries / 3.0 * 0.05) << b->game_object().name();
}

TEST(BotController, ZoneEnteredUnderPhysicsSetsTheGoalAndOddVolumesChangeNothing) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  BotZone& here = make_zone(r, "Here", {0, 1, 0});
  BotZone& there = make_zone(r, "There", {0, 1, 30});
  here.next_zone = {there};
  r.steps(3);
  EXPECT_EQ(bot.current_zone.get(), &there);
  const Vec3 goal = bot.next_goal;
  // A "Bot_Zone" volume without a zone behaviour, and an untagged volume: the goal stays.
  r.volume("Bare", "Bot_Zone", {0, 1, 0}, {3, 3, 3});
  r.volume("Other", "Untagged", {0, 1, 0}, {3, 3, 3});
  r.steps(3);
  EXPECT_EQ(bot.next_goal, goal);
  EXPECT_EQ(bot.current_zone.get(), &there);
}

TEST(BotController, SpontaneousJumpsComeAboutOnceInSixHundredFramesWithShortChains) {
  RaceWorld r;
  r.floor();
  game::PlayerController& pc = r.character({0, 1, 0}, true);
  BotController& bot = *pc.get_bot_controller();
  // Waiting (READY), the character does not read the requests; the test does, every frame.
  int taps = 0;
  const int frames = 36000;
  for (int i = 0; i < frames; ++i) {
    r.w.run_frames(1);
    if (bot.is_tap()) ++taps;
  }
  // One in 600 frames, each continued with probability 1/6: 1.2 per start on average.
  const double expected = frames / 600.0 * 1.2;
  EXPECT_NEAR(taps, expected, expected * 0.3);
}
