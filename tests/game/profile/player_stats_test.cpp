// The personal bests and match history: stored beside the profile under their own key, mended
// member by member when damaged, a best replaced only by a better time.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "game/flow/results_table.h"
#include "game/profile/data_manager.h"
#include "game/profile/player_stats.h"
#include "test_world.h"

using game::DataManager;
using game::PlayerStats;

// Each row gives a stored text and what load must make of it. A damaged member costs only itself:
// with wins stored as "one", wins becomes 0 while matches_played stays 3.
TEST(PlayerStats, StoredStatsAreReadAndDamagedOnesMendedWithOneWarning) {
  struct Case {
    const char* label;
    const char* stored;  // null: no key
    int matches, wins;
    // Four entries whatever was stored. [3,1] is padded to {3,1,0,0}; in [3,true,1,0,9] the true
    // becomes 0 and the fifth entry is dropped, giving {3,0,1,0}.
    std::array<int, 4> rounds;
    // Hundredths of a second, although the stored text holds seconds: 31.52 is read as 3152 and
    // 12.5 as 1250. A course whose time is refused is left out of the map, not kept as 0.
    std::map<std::string, int> best;
    const char* warning;  // expected in the one log line ("" for none)
  } cases[] = {
      {"absent", nullptr, 0, 0, {0, 0, 0, 0}, {}, ""},
      {"stored",
       R"({"matches_played":5,"wins":1,"rounds_reached":[5,3,2,1],"best_times":{"Cog Works":31.52}})",
       5,
       1,
       {5, 3, 2, 1},
       {{"Cog Works", 3152}},
       ""},
      {"no course finished yet",
       R"({"matches_played":2,"wins":0,"rounds_reached":[2,0,0,0]})",
       2,
       0,
       {2, 0, 0, 0},
       {},
       ""},
      {"not json", "fast times", 0, 0, {0, 0, 0, 0}, {}, "are not a JSON object"},
      {"an array", "[1,2]", 0, 0, {0, 0, 0, 0}, {}, "are not a JSON object"},
      {"negative count",
       R"({"matches_played":-4,"wins":1,"rounds_reached":[4,0,0,0]})",
       0,
       1,
       {4, 0, 0, 0},
       {},
       "matches_played is not a whole number from 0 up (took 0)"},
      {"count as text",
       R"({"matches_played":3,"wins":"one","rounds_reached":[3,0,0,0]})",
       3,
       0,
       {3, 0, 0, 0},
       {},
       "wins is not a whole number from 0 up"},
      {"short rounds",
       R"({"matches_played":3,"wins":0,"rounds_reached":[3,1]})",
       3,
       0,
       {3, 1, 0, 0},
       {},
       "rounds_reached has 2 entries (padded with 0 to 4)"},
      {"bad round entry",
       R"({"matches_played":3,"wins":0,"rounds_reached":[3,true,1,0,9]})",
       3,
       0,
       {3, 0, 1, 0},
       {},
       "rounds_reached has 1 entries that are not whole numbers"},
      {"bad times dropped, good kept",
       R"({"matches_played":1,"wins":0,"rounds_reached":[1,0,0,0],)"
       R"("best_times":{"A":-3,"B":"fast","C":12.5,"D":1e12}})",
       1,
       0,
       {1, 0, 0, 0},
       {{"C", 1250}},
       "best_times of A, B, D are not a time"},
      {"times not an object",
       R"({"matches_played":1,"wins":0,"rounds_reached":[1,0,0,0],"best_times":[12]})",
       1,
       0,
       {1, 0, 0, 0},
       {},
       "best_times is not an object (dropped)"},
      // A lost brace: the parser refuses the text, the counts are still read one by one.
      {"damaged text",
       R"({"matches_played":6,"wins":2,"rounds_reached":[6,4,3,2])",
       6,
       2,
       {6, 4, 3, 2},
       {},
       "its text is damaged"},
  };
  for (const Case& c : cases) {
    engine::MemoryStore store;
    if (c.stored) store.set(PlayerStats::kKey, c.stored);
    // Taken after the row's own set, so the comparison at the end of the loop sees only writes
    // made by load.
    const std::size_t writes = store.set_count();
    engine::LogCapture log;
    const PlayerStats s = PlayerStats::load(store);
    EXPECT_EQ(s.matches_played, c.matches) << c.label;
    EXPECT_EQ(s.wins, c.wins) << c.label;
    EXPECT_EQ(s.rounds_reached, c.rounds) << c.label;
    EXPECT_EQ(s.best_times, c.best) << c.label;
    if (*c.warning) {
      // Rows with several bad values, such as the times of A, B and D, must still give a single
      // line. The assert also guards the index into lines() in the next check's message.
      ASSERT_EQ(log.lines().size(), 1u) << c.label << ": one warning names every repair";
      EXPECT_TRUE(log.contains(c.warning)) << c.label << ": " << log.lines()[0];
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.label;
    }
    EXPECT_EQ(store.set_count(), writes) << c.label << ": reading writes nothing";
  }
}

// The first argument of record_match counts rounds from 0 and adds one to every entry up to it: 2
// gives [1,1,1,0], then 3 gives [2,2,2,1]. Only the second call passes true, so wins ends at 1.
TEST(PlayerStats, SavingWritesItsOwnKeyAndLeavesTheProfileAlone) {
  TestWorld w;
  // Copied before any stats are saved, to be compared byte for byte afterwards.
  const std::string profile = w.store.get(DataManager::kUserDataKey, "");
  PlayerStats s;
  s.record_match(2, false);
  s.record_match(3, true);
  ASSERT_TRUE(s.record_time("Candy Causeway", 4127));
  ASSERT_TRUE(s.save(w.store));
  // The whole text is compared, so the order of the members and the way times are written are
  // fixed too: 4127 hundredths must come out as 41.27.
  EXPECT_EQ(w.store.get(PlayerStats::kKey, ""),
            R"({"matches_played":2,"wins":1,"rounds_reached":[2,2,2,1],)"
            R"("best_times":{"Candy Causeway":41.27}})");
  EXPECT_EQ(w.store.get(DataManager::kUserDataKey, ""), profile)
      << "the profile record keeps exactly its own members";
  EXPECT_EQ(PlayerStats::load(w.store), s) << "what is saved reads back the same";

  // A store that refuses is said once, however many saves fail, and once when it works again.
  w.store.fail_writes = true;
  // Capture starts after the successful save, so the count below covers the two failing saves
  // alone.
  engine::LogCapture log;
  EXPECT_FALSE(s.save(w.store));
  EXPECT_FALSE(s.save(w.store));
  // The second failure must add no line. This has to be an assert, since the next line reads
  // lines()[0].
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("the personal bests cannot be saved in memory"), std::string::npos);
  w.store.fail_writes = false;
  EXPECT_TRUE(s.save(w.store));
  EXPECT_TRUE(log.contains("the personal bests are saved again in memory"));
}

TEST(PlayerStats, ABestIsReplacedOnlyByABetterTime) {
  struct Case {
    const char* label;
    int kept;  // 0: no best yet
    int time;
    bool new_best;
    int after;
  } cases[] = {
      {"first finish", 0, 3000, true, 3000},
      {"better", 3000, 2999, true, 2999},
      {"a tie is no new best", 3000, 3000, false, 3000},
      {"worse", 3000, 3500, false, 3000},
      {"no time at all", 3000, 0, false, 3000},
  };
  for (const Case& c : cases) {
    PlayerStats s;
    // For kept 0 no entry is made at all, so the first finish is tried against a missing course
    // and not against a stored 0.
    if (c.kept) s.best_times["Cog Works"] = c.kept;
    // The time 0 needs its own refusal: it is less than 3000, so a plain "smaller wins" comparison
    // would take it as a new best.
    EXPECT_EQ(s.record_time("Cog Works", c.time), c.new_best) << c.label;
    EXPECT_EQ(s.best("Cog Works"), c.after) << c.label;
    EXPECT_FALSE(s.best("Harbour Hop")) << c.label << ": other courses keep theirs";
  }
}

// The inputs sit close to where rounding turns. 0.125 is exactly 12.5 hundredths, which one
// rounding rule makes 12 and another 13, and 59.995 lies at the edge of 60.00, so both paths must
// round alike.
TEST(PlayerStats, TimesAreTheHundredthsTheResultsTableShows) {
  // The "new best!" line and the table beside it must never differ by a hundredth.
  for (float seconds : {31.515f, 44.867f, 0.125f, 59.995f, 123.4449f}) {
    const int cs = PlayerStats::to_centiseconds(seconds);
    EXPECT_EQ(PlayerStats::format(cs), game::ResultsTable::format_time(seconds)) << seconds;
  }
  // The hundredths keep two digits; without the leading zero 705 would read as 7.5.
  EXPECT_EQ(PlayerStats::format(705), "7.05");
  // A tenth of a hundredth rounds down to 0, the value record_time refuses.
  EXPECT_EQ(PlayerStats::to_centiseconds(0.001f), 0) << "no time";
}
