// Rounds raced by the game's own characters and bots: their finishes and deaths reach the match
// through their contacts with the course's finish and obstacle volumes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.h"

using game::GameState;
using game::PlayerState;
using UI = game::LevelCompleteUI::UI_TYPE;

namespace {

std::vector<engine::Ref<engine::GameObject>> refs(const std::vector<engine::GameObject*>& objects) {
  std::vector<engine::Ref<engine::GameObject>> out;
  for (auto* o : objects) out.emplace_back(*o);
  return out;
}

}  // namespace

TEST_F(MatchTest, TheRoundsCharactersAreSpawnedReleasedStoppedAndReplaced) {
  set_profile(true);
  game::DataManager::instance().user_data.current_skin = 2;
  load();
  play();
  ASSERT_EQ(state(), GameState::MATCHMAKING);
  const game::LevelBuilder& level = *match->current_level;

  // Matchmaking made the round's bots, each on its own spawn point.
  ASSERT_EQ(live_bots(), 15);
  for (int k = 0; k < 15; ++k) {
    const game::PlayerController& bot = *bots->get_player_bots()[static_cast<std::size_t>(k)];
    EXPECT_EQ(bot.player_state, PlayerState::READY) << "bot " << k;
    EXPECT_FALSE(bot.is_local);
    EXPECT_TRUE(engine::approx(bot.get_spawn_position(),
                               level.spawn_points[static_cast<std::size_t>(k) + 1]->position()))
        << "bot " << k;
  }
  EXPECT_TRUE(player->is_local);
  EXPECT_EQ(player->player_state, PlayerState::READY);
  EXPECT_EQ(player->get_current_skin_index(), 2);
  EXPECT_TRUE(engine::approx(player->get_spawn_position(), level.spawn_points[0]->position()));

  run_to_go();
  EXPECT_EQ(player->player_state, PlayerState::GO);
  for (const auto& bot : bots->get_player_bots()) EXPECT_EQ(bot->player_state, PlayerState::GO);

  // A bot across the line takes a slot.
  teleport(*bots->get_player_bots()[4], kFinish);
  w.run_frames(3);
  EXPECT_EQ(winners_text->text, "1/12");

  // The player across the line qualifies, second.
  teleport(*player, kFinish);
  w.run_frames(3);
  ASSERT_EQ(state(), GameState::CLEARED);
  EXPECT_EQ(result->get_ui_type(), UI::ROUND);
  EXPECT_EQ(result_rank->text, "2/12");
  for (const auto& bot : bots->get_player_bots()) EXPECT_NE(bot->player_state, PlayerState::GO);

  // The next round replaces the bots: the old ones are gone, the new ones stand on course 3.
  const auto old_bots = refs(spawned_bots);
  w.run_frames(1);
  tap_next();
  w.run_frames(1);
  for (const auto& bot : old_bots) EXPECT_FALSE(bot) << "a bot of round 0 is still there";
  EXPECT_EQ(live_bots(), 11);
  EXPECT_EQ(active_course(), 3);
  EXPECT_EQ(player->player_state, PlayerState::READY);
}

TEST_F(MatchTest, ThePlayersDeathsCostLivesUntilTheRoundIsLost) {
  set_profile(true, 0);
  load();
  play();
  run_to_go();
  for (int death = 1; death <= 3; ++death) {
    SCOPED_TRACE("death " + std::to_string(death));
    ASSERT_EQ(player->player_state, PlayerState::GO);
    teleport(*player, kObstacle);
    w.run_frames(3);
    EXPECT_EQ(match->get_lives(), 3 - death);
    if (death < 3) {
      EXPECT_EQ(state(), GameState::GO);
      EXPECT_FALSE(player->game_object().active_self()) << "a dead character hides";
      w.run_seconds(1.1f);  // and comes back on its spawn point
      EXPECT_EQ(player->player_state, PlayerState::GO);
      EXPECT_TRUE(player->game_object().active_self());
    }
  }
  EXPECT_EQ(state(), GameState::LOST);
  EXPECT_EQ(life_icons(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(result_open()) << "out of lives: the lost screen opens at once";
  EXPECT_EQ(result_coins->text, "+25");
  w.run_seconds(2);
  EXPECT_NE(player->player_state, PlayerState::GO) << "no return to the course after the loss";
}

TEST_F(MatchTest, TheBotThatTakesTheLastSlotEndsTheFinal) {
  set_profile(true, 0);
  load();
  play();
  qualify_through(3);
  ASSERT_EQ(live_bots(), 4);
  game::PlayerController& last = *bots->get_player_bots()[2];
  teleport(last, kFinish);
  w.run_frames(3);
  EXPECT_EQ(state(), GameState::LOST);
  EXPECT_EQ(rig->get_target(), &last.transform()) << "the camera shows the bot that finished";
  match->camera_reset_lost();
  EXPECT_EQ(rig->get_target(), &player->transform()) << "and can be put back on the player";
  EXPECT_FALSE(result_open());
  w.run_seconds(1.05f);
  EXPECT_TRUE(result_open());
  EXPECT_EQ(result_coins->text, "+300");
  tap_close();
  EXPECT_EQ(stored().coins_count, 300);
}

// A dead bot's return is a delayed call on its own object: when the next round starts before it
// falls due, the bot is destroyed with the call, and the new round keeps only its own bots.
TEST_F(MatchTest, ABotDeadWhenTheRoundEndsIsGoneWithItsReturnWhenTheNextRoundStartsAtOnce) {
  set_profile(true, 0);
  load();
  play();
  run_to_go();
  const engine::Ref<engine::GameObject> dead(bots->get_player_bots()[3]->game_object());
  teleport(*bots->get_player_bots()[3], kObstacle);
  w.run_frames(3);
  ASSERT_FALSE(dead->active_self()) << "the bot died and waits for its return";

  teleport(*player, kFinish);
  w.run_frames(3);
  ASSERT_EQ(state(), GameState::CLEARED);
  tap_next();  // well inside the dead bot's second
  w.run_frames(1);
  EXPECT_FALSE(dead) << "the dead bot went with the round";
  ASSERT_EQ(state(), GameState::MATCHMAKING);

  w.run_seconds(1.5f);  // past the old return's due time
  EXPECT_EQ(live_bots(), 11);
  for (const auto& bot : bots->get_player_bots()) EXPECT_EQ(bot->player_state, PlayerState::READY);
  EXPECT_EQ(player->player_state, PlayerState::READY);
  EXPECT_EQ(state(), GameState::MATCHMAKING);
}

namespace {

/// Where the player started in each round of one match won round by round, on courses whose
/// spawn points stand in a grid of four across (entry 0 at the back left, as the shipped courses
/// have it), with the checks every round must pass on the way.
std::vector<engine::Vec3> player_starts_over_a_match() {
  MatchWorld m;
  m.set_profile(true);
  for (game::LevelBuilder* builder : m.builders)
    for (std::size_t k = 0; k < builder->spawn_points.size(); ++k)
      builder->spawn_points[k]->set_local_position(
          {static_cast<float>(k % 4) * 3 - 4.5f, 1, 2 + static_cast<float>(k / 4) * 2.5f});
  m.load();
  m.play();
  std::vector<engine::Vec3> starts;
  for (int round = 0; round < 4; ++round) {
    const game::LevelBuilder& level = *m.match->current_level;
    const int used = 1 + m.match->bots_manager->bot_count;
    const engine::Vec3 start = m.player->get_spawn_position();
    // The player's start is one of the round's points and no more than half of them lie ahead.
    int ahead = 0;
    bool on_a_point = false;
    for (int k = 0; k < used; ++k) {
      const engine::Vec3 p = level.spawn_points[static_cast<std::size_t>(k)]->position();
      on_a_point = on_a_point || engine::approx(p, start);
      if (p.z > start.z + 1e-3f) ++ahead;
    }
    EXPECT_TRUE(on_a_point) << "round " << round;
    EXPECT_LT(ahead, (used + 1) / 2) << "round " << round << ": started behind the front half";
    // The bots take the round's other points, one each.
    const auto& bots = m.bots->get_player_bots();
    EXPECT_EQ(static_cast<int>(bots.size()), used - 1) << "round " << round;
    for (std::size_t b = 0; b < bots.size(); ++b) {
      EXPECT_FALSE(engine::approx(bots[b]->get_spawn_position(), start)) << "round " << round;
      for (std::size_t o = 0; o < b; ++o)
        EXPECT_FALSE(engine::approx(bots[b]->get_spawn_position(), bots[o]->get_spawn_position()))
            << "round " << round << ": bots " << o << " and " << b << " share a point";
    }
    // The place in the grid (the row and the seat in it) changes from round to round.
    if (!starts.empty()) {
      EXPECT_FALSE(engine::approx(starts.back(), start)) << "round " << round;
    }
    starts.push_back(start);
    if (round < 3) {
      m.run_to_go();
      m.match->player_finished_level();
      m.tap_next();
    }
  }
  return starts;
}

}  // namespace

TEST(MatchStart, ThePlayerStartsInTheFrontHalfAtAPlaceThatChangesAndFollowsTheSeed) {
  const std::vector<engine::Vec3> first = player_starts_over_a_match();
  ASSERT_EQ(first.size(), 4u);
  // The same seed seats the player the same way.
  const std::vector<engine::Vec3> again = player_starts_over_a_match();
  ASSERT_EQ(again.size(), 4u);
  for (std::size_t r = 0; r < first.size(); ++r)
    EXPECT_TRUE(engine::approx(first[r], again[r])) << "round " << r;
}
