// The personal bests in the built game scene: a finish is timed against the course's best on the
// result screen, a match's rounds and win are counted beside the profile, and the main menu's
// stats panel shows what is kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "content/game_scene.h"
#include "engine/platform/input.h"
#include "engine/storage/json.h"
#include "game/character/player_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/main_menu_controller.h"
#include "game/flow/race_standings.h"
#include "game/flow/results_table.h"
#include "game/profile/data_manager.h"
#include "game/profile/personal_bests.h"
#include "game/profile/player_stats.h"
#include "game/profile/stats_panel.h"
#include "game_fixture.h"

namespace {

using game::GameState;
using game::PlayerStats;

/// The built game scene on a test world whose store may hold stats from before.
struct StatsGame : GameFixture {
  // Store and tutorial flag are set before build(), so the scene finds them in place as it is
  // built. The flag lives in a shared instance, so each game sets it explicitly. The 1.2 seconds
  // let the main menu settle before a test taps it.
  explicit StatsGame(const std::string& stored_stats = "", bool tutorial_done = true) {
    if (!stored_stats.empty()) w.store.set(PlayerStats::kKey, stored_stats);
    game::DataManager::instance().user_data.tuto_done = tutorial_done;
    build();
    w.run_seconds(1.2f);
  }

  /// After `seconds` of racing the player's character stands on the finish; the result opens.
  void finish_after(float seconds) {
    // The race must already be running. The character is put on the finish trigger of the current
    // round's course with its velocity cleared, and the half second gives the trigger and the
    // result screen time to act. A failed ASSERT here returns from this helper only; the calling
    // test goes on.
    w.run_seconds(seconds);
    const content::BuiltCourse& course =
        g.courses[static_cast<std::size_t>(g.match->get_current_level_index())];
    g.player->rigidbody->set_position(course.finish_trigger->transform().position());
    g.player->rigidbody->set_velocity(engine::Vec3(0));
    w.run_seconds(0.5f);
    ASSERT_TRUE(g.result->game_object().active_in_hierarchy()) << "the player finished";
  }
  std::string course() const {
    return g.personal_bests->course_name(g.match->get_current_level_index());
  }
  /// The player's time in the results table.
  std::string table_time() const {
    // The player's row is recognised by its background colour, and rows that are switched off are
    // skipped. With no such row the result is empty, which callers can check for.
    for (const game::ResultsRow& row : g.results_table->rows)
      if (row.row->active_self() && row.back->color == g.results_table->player_color)
        return row.time->text;
    return "";
  }
  // Loaded afresh from the store on each call, so the tests check what was really written and not
  // the copy the game holds in memory.
  PlayerStats stored() { return PlayerStats::load(w.store); }
  std::string best_text() const { return g.result->text_best->text; }
  bool best_shown() const { return g.result->best_object->active_self(); }
  bool badge_shown() const { return g.result->new_best_object->active_self(); }
};

/// A stats record with `seconds` as the best of both courses round 0 draws from.
std::string best_on_round_zero_courses(const std::vector<std::string>& names, double seconds) {
  engine::Json times = engine::Json::object();
  // Indices 1 and 2 need at least three course names, which the caller asserts first. Both courses
  // get the same time, so it doesn't matter which of them the round draws.
  for (int i : {1, 2}) times[names[static_cast<std::size_t>(i)]] = seconds;
  engine::Json j = engine::Json::object();
  j["matches_played"] = 0;
  j["wins"] = 0;
  j["rounds_reached"] = engine::Json::array({0, 0, 0, 0});
  j["best_times"] = times;
  return engine::to_json_string(j);
}

}  // namespace

TEST(PersonalBests, AFinishIsTimedAgainstTheCoursesBestAndNewBestOnlyWhenItBeatsIt) {
  // The course names come from a built scene, so a throwaway game is built to copy them and is
  // gone before the first case starts its own.
  std::vector<std::string> names;
  {
    StatsGame probe;
    names = probe.g.personal_bests->course_names;
  }
  ASSERT_GE(names.size(), 3u);
  struct Case {
    const char* label;
    double kept;  // seconds kept as both round-0 courses' best (0: none)
    bool new_best;
  } cases[] = {
      {"first finish on the course", 0, false},
      {"faster than the best", 99, true},
      {"slower than the best", 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StatsGame game(c.kept > 0 ? best_on_round_zero_courses(names, c.kept) : "");
    game.start_match();
    // Counted once the match has started, so that only writes made from the race on are compared.
    const std::size_t writes = game.w.store.set_count();
    // Two seconds of racing give a time well under 99 and well over 0.5, which decides the outcome
    // of the second and third case.
    game.finish_after(2);
    ASSERT_EQ(game.g.result->get_ui_type(), game::LevelCompleteUI::UI_TYPE::ROUND);
    // A time that keeps no best changes nothing, so nothing is written; a best is one save.
    const bool kept = c.kept == 0 || c.new_best;
    EXPECT_EQ(game.w.store.set_count(), writes + (kept ? 1 : 0));

    const std::string time = game.table_time();
    ASSERT_FALSE(time.empty());
    EXPECT_TRUE(game.best_shown());
    // A first finish is saved but earns no badge, since there was no earlier time to beat.
    EXPECT_EQ(game.badge_shown(), c.new_best);
    EXPECT_EQ(game.best_text().find("new best!") != std::string::npos, c.new_best)
        << game.best_text();
    // rfind with position 0 only matches at the start, so this is a "begins with" check.
    EXPECT_EQ(game.best_text().rfind("Time " + time, 0), 0u) << "the table's time: " << time;
    if (c.kept > 0 && !c.new_best) {
      EXPECT_NE(game.best_text().find("Best 0.50"), std::string::npos) << game.best_text();
    }

    // The best kept: the round's time unless the old one was better.
    const std::optional<int> best = game.stored().best(game.course());
    ASSERT_TRUE(best);
    // The kept best is an int, so it is compared as formatted text: 0.5 seconds reads "0.50", and
    // in the other two cases it is the time the table showed.
    EXPECT_EQ(PlayerStats::format(*best), c.kept == 0.5 ? "0.50" : time);
    EXPECT_EQ(game.stored().matches_played, 0) << "the match goes on";
  }
}

TEST(PersonalBests, AWonMatchCountsItsRoundsAndTheWinAndTheStatsPanelShowsThem) {
  StatsGame game;
  const std::string profile_before = game.w.store.get(game::DataManager::kUserDataKey, "");
  game.start_match();
  std::vector<std::string> raced;
  std::vector<std::string> times;
  for (int round = 0; round < 4; ++round) {
    if (round > 0) {
      game.tap("GlobalCanvas/GameplayUI/Result/Next");
      game.run_to_go();
    }
    // The rounds run 1.5, 2.5, 3.5 and 4.5 seconds, so their times differ and one filed under the
    // wrong course would show.
    game.finish_after(1.5f + static_cast<float>(round));
    // Course and time are read while the result is still open, before Next moves the match to
    // another round. The two lists grow in step, so one index serves both.
    raced.push_back(game.course());
    times.push_back(game.table_time());
  }
  ASSERT_EQ(game.g.result->get_ui_type(), game::LevelCompleteUI::UI_TYPE::WIN);
  PlayerStats s = game.stored();
  EXPECT_EQ(s.matches_played, 1);
  EXPECT_EQ(s.wins, 1);
  EXPECT_EQ(s.rounds_reached, (std::array<int, 4>{1, 1, 1, 1}));
  // This relies on four different courses: a repeated one would keep its earlier, shorter time and
  // fail for the later round. A missing best becomes 0 and fails the comparison instead of
  // throwing.
  for (std::size_t i = 0; i < raced.size(); ++i)
    EXPECT_EQ(PlayerStats::format(s.best(raced[i]).value_or(0)), times[i]) << raced[i];

  // The profile record keeps exactly its own members.
  const auto profile = engine::parse_json(game.w.store.get(game::DataManager::kUserDataKey, ""));
  ASSERT_TRUE(profile);
  // Only the number of members is compared, as playing a match may change their values.
  EXPECT_EQ(profile->size(), engine::parse_json(profile_before)->size());
  EXPECT_FALSE(profile->contains("best_times"));

  // Collected, back on the main menu: STATS shows the numbers, Escape closes the panel.
  game.tap("GlobalCanvas/GameplayUI/Result/Close");
  game.w.run_seconds(2);
  game.tap("GlobalCanvas/MainMenu/Stats");
  const game::StatsPanel& panel = *game.g.stats_panel;
  ASSERT_TRUE(panel.game_object().active_self());
  EXPECT_EQ(panel.text_matches->text, "1");
  EXPECT_EQ(panel.text_wins->text, "1");
  for (const auto& reached : panel.text_rounds) EXPECT_EQ(reached->text, "1");
  const std::vector<std::string>& names = game.g.personal_bests->course_names;
  ASSERT_EQ(panel.courses.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(panel.courses[i].name->text, names[i]);
    const auto it = std::find(raced.begin(), raced.end(), names[i]);
    // A raced course shows the time at the same index in times; one not raced shows a dash.
    EXPECT_EQ(panel.courses[i].time->text,
              it == raced.end() ? "-" : times[static_cast<std::size_t>(it - raced.begin())])
        << names[i];
  }
  auto& in = game.w.scene.service<engine::Input>();
  in.deliver({engine::InputEventType::KEY_DOWN, 0, {}, engine::Key::ESCAPE, {}, false});
  // The frame between press and release lets the scene see the key held down.
  game.w.run_frames(1);
  in.deliver({engine::InputEventType::KEY_UP, 0, {}, engine::Key::ESCAPE, {}, false});
  game.w.run_seconds(0.5f);
  EXPECT_FALSE(panel.game_object().active_self()) << "Escape closes the panel";
  EXPECT_TRUE(game.g.main_menu->game_object().active_self());
}

TEST(PersonalBests, TheTutorialKeepsItsTimeButIsNoMatchAndALeftRoundCountsOne) {
  StatsGame game("", false);
  game.tap("GlobalCanvas/MainMenu/Play");
  game.run_to_go();
  ASSERT_TRUE(game.g.match->is_tutorial());
  game.finish_after(3);
  const std::string tutorial_course = game.course();
  EXPECT_TRUE(game.stored().best(tutorial_course));
  EXPECT_EQ(game.stored().matches_played, 0) << "the tutorial is no match";

  game.tap("GlobalCanvas/GameplayUI/Result/Close");
  game.w.run_seconds(2);
  game.start_match();
  game.tap("GlobalCanvas/GameplayUI/Go/Leave");
  game.w.run_seconds(0.5f);
  ASSERT_EQ(game.g.result->get_ui_type(), game::LevelCompleteUI::UI_TYPE::LOST);
  EXPECT_FALSE(game.best_shown()) << "no finish, no time";
  const PlayerStats s = game.stored();
  EXPECT_EQ(s.matches_played, 1);
  EXPECT_EQ(s.wins, 0);
  // Leaving during the first round still counts that round as reached, and none after it.
  EXPECT_EQ(s.rounds_reached, (std::array<int, 4>{1, 0, 0, 0}));
  EXPECT_EQ(s.best_times.size(), 1u) << "only the tutorial's course was finished";
}

TEST(PersonalBests, ADamagedStoreIsMendedWithOneWarningAndWrittenWholeAtTheNextChange) {
  // The match count is text where a number belongs, and best_times is absent altogether.
  StatsGame game(R"({"matches_played":"lots","wins":1,"rounds_reached":[2,1,0,0]})");
  int warnings = 0;
  for (const std::string& line : game.w.log_lines())
    if (line.find("the personal bests in memory were repaired") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
  game.tap("GlobalCanvas/MainMenu/Stats");
  EXPECT_EQ(game.g.stats_panel->text_matches->text, "0") << "the damaged count is back to 0";
  EXPECT_EQ(game.g.stats_panel->text_wins->text, "1") << "the rest is kept";
  game.tap("GlobalCanvas/StatsPanel/Card/Close");
  game.w.run_seconds(0.5f);

  game.start_match();
  game.tap("GlobalCanvas/GameplayUI/Go/Leave");
  game.w.run_seconds(0.5f);
  // The whole record is compared as text, so member order matters too. Leaving in the first round
  // takes matches from the mended 0 to 1 and the first round from 2 to 3, wins stay at 1, and
  // best_times is now written, though empty.
  EXPECT_EQ(game.w.store.get(PlayerStats::kKey, ""),
            R"({"matches_played":1,"wins":1,"rounds_reached":[3,1,0,0],"best_times":{}})");
}
