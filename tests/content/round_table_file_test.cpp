/*
 * Checks how round tables are read from JSON, from the text alone up to a built game scene. The
 * first tests take a table that parses and compare it with a default-constructed game::RoundTable,
 * which serves as the reference for values the text leaves out. The next ones feed in faulty text
 * and unusable paths and compare the error lines word for word, so a change of wording or of a
 * limit in the reader shows up here. The last two go through the callers, the course check with
 * its exit code and output streams, and the scene builder with its exception. Tests that need
 * files write them to a temp directory of their own and remove it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/course_catalog.h"
#include "content/game_scene.h"
#include "content/round_table_file.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "test_world.h"

namespace {

using content::RoundTableFile;

// Course indexes run from 0 to kCourses - 1, so the "between 0 and 5" in the expected messages
// below follows from this value and changes with it.
constexpr int kCourses = 6;

// Does no bounds check: callers make sure of the number of rounds with an ASSERT before they
// index.
std::vector<int> courses_of(const game::RoundTable& t, std::size_t round) {
  return t.rounds[round].courses;
}

TEST(RoundTableFile, TheShippedTableHoldsTheGamesDefaults) {
  const auto r = RoundTableFile::read(content::shipped_round_table_file(), kCourses);
  // The message looks at errors[0] only when there is one, so a failed read without errors still
  // reports cleanly.
  ASSERT_TRUE(r.table) << (r.errors.empty() ? "" : r.errors[0]);
  const game::RoundTable& t = *r.table;
  const game::RoundTable d;
  // An ASSERT, because the loop indexes both tables by the same i.
  ASSERT_EQ(t.rounds.size(), d.rounds.size());
  for (std::size_t i = 0; i < d.rounds.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.rounds[i].bots, d.rounds[i].bots);
    EXPECT_EQ(t.rounds[i].slots, d.rounds[i].slots);
    EXPECT_EQ(courses_of(t, i), courses_of(d, i));
  }
  EXPECT_EQ(t.lost_rewards, d.lost_rewards);
  EXPECT_EQ(t.lives, d.lives);
  EXPECT_EQ(t.tutorial_course, d.tutorial_course);
  EXPECT_EQ(t.tutorial_coins, d.tutorial_coins);
  EXPECT_EQ(t.round_coins, d.round_coins);
  EXPECT_EQ(t.win_coins, d.win_coins);
  EXPECT_EQ(t.win_crowns, d.win_crowns);
  EXPECT_EQ(t.ad_multiplier, d.ad_multiplier);
}

TEST(RoundTableFile, MembersLeftOutKeepTheirDefaults) {
  // Nothing is read from disk here; "t.json" is just the name that error lines start with.
  const auto r = RoundTableFile::parse(
      R"({"rounds": [{"bots": 3, "slots": 2, "courses": [4, 2]}], "win_coins": 7})", "t.json",
      kCourses);
  ASSERT_TRUE(r.table) << (r.errors.empty() ? "" : r.errors[0]);
  ASSERT_EQ(r.table->rounds.size(), 1u);
  EXPECT_EQ(r.table->rounds[0].bots, 3);
  EXPECT_EQ(r.table->rounds[0].slots, 2);
  EXPECT_EQ(courses_of(*r.table, 0), (std::vector<int>{4, 2}));
  EXPECT_EQ(r.table->win_coins, 7);
  EXPECT_EQ(r.table->lives, 3);
  // Index 4 still has a default reward, while 5 lies past the rewards and gives 0 instead of
  // failing.
  EXPECT_EQ(r.table->lost_reward(4), 500);
  EXPECT_EQ(r.table->lost_reward(5), 0);
  // The final round is an index, so a table of one round has 0.
  EXPECT_EQ(r.table->final_round(), 0);
}

TEST(RoundTableFile, EachFaultIsOneLineNamingTheFileAndTheMember) {
  // A valid round for the cases whose fault lies outside the rounds, so that the fault under test
  // is the only line reported.
  const std::string round = R"({"bots": 4, "slots": 1, "courses": [5]})";
  struct Case {
    const char* name;
    std::string text;
    // The full list of lines expected, in order; left empty, it means one line of which only the
    // prefix is compared.
    std::vector<std::string> errors;
  };
  // The limit on slots depends on the round: 4 bots and the player make 5 racers, so 6 slots are
  // refused with "between 1 and 5". A round may report several lines, as the empty one does for
  // its three missing members.
  const Case cases[] = {
      {"not JSON", "{\"rounds\": [", {}},  // the reader's own message follows the prefix
      {"not an object", "[]", {"t.json: /: expected an object, got an array"}},
      {"no rounds", "{}", {"t.json: /: missing \"rounds\""}},
      {"no round at all",
       R"({"rounds": []})",
       {"t.json: /rounds: must hold 1 to 8 entries, has 0"}},
      {"a round that is no object",
       R"({"rounds": [3]})",
       {"t.json: /rounds/0: expected an object, got a number"}},
      {"a round without its members",
       R"({"rounds": [{}]})",
       {"t.json: /rounds/0: missing \"bots\"", "t.json: /rounds/0: missing \"slots\"",
        "t.json: /rounds/0: missing \"courses\""}},
      {"more slots than racers",
       R"({"rounds": [{"bots": 4, "slots": 6, "courses": [5]}]})",
       {"t.json: /rounds/0/slots: must be between 1 and 5, got 6"}},
      {"no slot",
       R"({"rounds": [{"bots": 4, "slots": 0, "courses": [5]}]})",
       {"t.json: /rounds/0/slots: must be between 1 and 5, got 0"}},
      {"too many bots for a course's spawn points",
       R"({"rounds": [{"bots": 32, "slots": 1, "courses": [5]}]})",
       {"t.json: /rounds/0/bots: must be between 0 and 31, got 32"}},
      {"negative bots",
       R"({"rounds": [{"bots": -1, "slots": 1, "courses": [5]}]})",
       {"t.json: /rounds/0/bots: must be between 0 and 31, got -1"}},
      {"a course past the game's",
       R"({"rounds": [{"bots": 4, "slots": 1, "courses": [6]}]})",
       {"t.json: /rounds/0/courses/0: must be between 0 and 5, got 6"}},
      {"a fraction for a course",
       R"({"rounds": [{"bots": 4, "slots": 1, "courses": [1.5]}]})",
       {"t.json: /rounds/0/courses/0: expected a whole number, got 1.5"}},
      {"a round on no course",
       R"({"rounds": [{"bots": 4, "slots": 1, "courses": []}]})",
       {"t.json: /rounds/0/courses: must hold 1 to 8 entries, has 0"}},
      {"a typo in a round",
       R"({"rounds": [{"bots": 4, "slots": 1, "courses": [5], "slot": 2}]})",
       {"t.json: /rounds/0/slot: unknown key \"slot\""}},
      {"a typo at the top",
       R"({"rounds": [)" + round + R"(], "live": 2})",
       {"t.json: /live: unknown key \"live\""}},
      {"no lives",
       R"({"rounds": [)" + round + R"(], "lives": 0})",
       {"t.json: /lives: must be between 1 and 3, got 0"}},
      {"a reward as text",
       R"({"rounds": [)" + round + R"(], "win_coins": "500"})",
       {"t.json: /win_coins: expected a whole number, got a string"}},
      {"a reward past 2^64",
       R"({"rounds": [)" + round + R"(], "round_coins": 99999999999999999999})",
       {"t.json: /round_coins: expected a whole number, got 1e+20"}},
      {"no ad multiplier",
       R"({"rounds": [)" + round + R"(], "ad_multiplier": 0})",
       {"t.json: /ad_multiplier: must be between 1 and 10, got 0"}},
      {"a negative lost reward",
       R"({"rounds": [)" + round + R"(], "lost_rewards": [25, -5]})",
       {"t.json: /lost_rewards/1: must be between 0 and 100000, got -5"}},
      {"a tutorial on a missing course",
       R"({"rounds": [)" + round + R"(], "tutorial": {"course": 9, "coins": 25}})",
       {"t.json: /tutorial/course: must be between 0 and 5, got 9"}},
      {"a name with a line break",
       R"({"rounds": [)" + round + R"(], "a\nb": 1})",
       {"t.json: /a\\nb: unknown key \"a\\nb\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = RoundTableFile::parse(c.text, "t.json", kCourses);
    EXPECT_FALSE(r.table);
    if (c.errors.empty()) {
      ASSERT_EQ(r.errors.size(), 1u);
      // rfind with position 0 matches at the start only, so this is a test for the prefix.
      EXPECT_EQ(r.errors[0].rfind("t.json: /: not valid JSON: ", 0), 0u) << r.errors[0];
    } else {
      EXPECT_EQ(r.errors, c.errors);
    }
  }
}

TEST(RoundTableFile, PathsThatAreNoTableAreRefused) {
  const auto dir = std::filesystem::temp_directory_path() / "rr_round_table_test";
  std::filesystem::create_directories(dir);
  const auto big = dir / "round_table_big.json";
  // One byte over the limit. The temporary stream closes at the end of the statement, so the file
  // is complete before it is read. Spaces alone are no JSON either, so the expected message also
  // shows that the size is checked before the text is parsed.
  std::ofstream(big) << std::string(RoundTableFile::kLargestFile + 1, ' ');
  struct Case {
    std::filesystem::path path;
    std::string error;
  };
  for (const Case& c :
       {Case{"/nonexistent/round_table.json", "/nonexistent/round_table.json: cannot be read"},
        Case{dir, dir.string() + ": is a directory, not a file"},
        Case{big, big.string() + ": /: the file is larger than 64 KB; no round table needs that "
                                 "much"}}) {
    SCOPED_TRACE(c.path.string());
    const auto r = RoundTableFile::read(c.path, kCourses);
    EXPECT_FALSE(r.table);
    EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
  }
  std::filesystem::remove_all(dir);
}

TEST(RoundTableFile, TheCourseCheckChecksRoundTablesByTheirName) {
  const auto dir = std::filesystem::temp_directory_path() / "rr_round_table_check";
  std::filesystem::create_directories(dir);
  const auto bad = dir / "round_table_tuned.json";
  std::ofstream(bad) << R"({"rounds": [{"bots": 4, "slots": 9, "courses": [5]}]})";
  std::ostringstream out, err;
  // A faulty table gives 2 and its error line on err, ended by a newline; the file is taken for a
  // round table though its name has "_tuned" added.
  EXPECT_EQ(content::check_courses({bad.string()}, out, err), 2);
  EXPECT_EQ(err.str(), bad.string() + ": /rounds/0/slots: must be between 1 and 5, got 9\n");
  std::ostringstream shipped_out, shipped_err;
  // With no paths given, the check covers the shipped files, the round table among them, and
  // returns 0.
  EXPECT_EQ(content::check_courses({}, shipped_out, shipped_err), 0) << shipped_err.str();
  EXPECT_NE(shipped_out.str().find("round_table.json: ok (round table, 4 rounds)"),
            std::string::npos)
      << shipped_out.str();
  std::filesystem::remove_all(dir);
}

TEST(RoundTableFile, ABadTableStopsTheGameBeforeAnythingIsBuilt) {
  const auto dir = std::filesystem::temp_directory_path() / "rr_round_table_scene";
  std::filesystem::create_directories(dir);
  const auto bad = dir / "round_table.json";
  std::ofstream(bad) << R"({"rounds": [{"bots": 4, "slots": 1, "courses": [5]}], "lives": 9})";
  TestWorld w;
  // Caught by hand because the exception's lines are compared too; FAIL leaves the test if nothing
  // is thrown.
  try {
    content::build_game_scene(w.scene, {{}, bad});
    FAIL() << "no error";
  } catch (const content::CourseLoadError& e) {
    EXPECT_EQ(e.lines(),
              std::vector<std::string>{bad.string() + ": /lives: must be between 1 and 3, got 9"});
  }
  EXPECT_TRUE(w.scene.roots().empty()) << "nothing is built from a bad round table";

  const auto good = dir / "round_table_two.json";
  std::ofstream(good) << R"({"rounds": [{"bots": 4, "slots": 2, "courses": [3]},
                                        {"bots": 2, "slots": 1, "courses": [5]}],
                            "win_crowns": 2, "ad_multiplier": 4})";
  // A second world, so the good table is built into a scene that the failed attempt never touched.
  TestWorld w2;
  const content::GameScene g = content::build_game_scene(w2.scene, {{}, good});
  // The table's values end up in two places: the rounds in the match, the win crowns and ad
  // multiplier on the result screen. The file's 2 and 4 must arrive there.
  EXPECT_EQ(g.match->round_table.rounds.size(), 2u);
  EXPECT_EQ(g.match->round_table.rounds[0].slots, 2);
  EXPECT_EQ(g.result->win_crowns, 2);
  EXPECT_EQ(g.result->ad_multiplier, 4);
  std::filesystem::remove_all(dir);
}

}  // namespace
