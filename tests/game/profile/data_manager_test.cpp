/*
 * Checks how the player's profile is created, changed, saved and loaded again, with a store in
 * memory in place of a disk. A typical test changes user_data or the stored text, calls restart so
 * that the single DataManager is dropped and loads afresh, and compares the fields, the tier
 * lists, the log and the number of writes. The TestWorld has to exist before DataManager::instance
 * is first called, because its store is what the manager loads from. For damaged records the
 * expected result is a copy of the saved profile with just the tolerated losses applied to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/storage/json.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "test_world.h"

using engine::Json;
using game::CoinsController;
using game::DataManager;
using UserData = DataManager::UserData;

namespace {

// Compared byte for byte, so the order of the members and the lack of spaces are part of what is
// tested. It holds 250 coins and 24 skin entries, of which 0 to 3 are owned. Other tests derive
// their expected or damaged records from it with replaced, so a new member or a changed default
// must be entered here as well.
const std::string kNewProfile =
    R"({"tuto_done":false,"name":"Player1","coins_count":250,"crowns_count":0,"current_level":0,)"
    R"("current_skin":0,"skin_unlocked":[true,true,true,true,false,false,false,false,false,false,)"
    R"(false,false,false,false,false,false,false,false,false,false,false,false,false,false],)"
    R"("sound_on":true,"vibration_on":false})";

std::string stored(const TestWorld& w) {
  // The fallback is no valid record, so a missing key is not mistaken for a stored profile.
  return w.store.get("user_data", "absent");
}

// A new process over the same store: the old owner is gone, the next use loads afresh.
DataManager& restart() {
  // Ends the life of the current manager: a reference taken before this call must not be used
  // after it. Changes that were not saved are lost here, which is what lets the tests tell memory
  // from store.
  DataManager::reset();
  return DataManager::instance();
}

// Half open: range(4, 12) gives 4 to 11. It needs to >= from, since a negative difference would
// turn into a huge size.
std::vector<int> range(int from, int to) {
  std::vector<int> v(static_cast<std::size_t>(to - from));
  std::iota(v.begin(), v.end(), from);
  return v;
}

// The tier lists a profile with these owned skins must have.
std::array<std::vector<int>, 2> locked_lists(const UserData& d) {
  // Dividing by 12 picks the tier: skin 11 goes to list 0, skin 12 to list 1. Walking upwards
  // keeps both lists ascending, and that order counts because a purchase picks by position in the
  // list.
  std::array<std::vector<int>, 2> lists;
  for (int i = 0; i < 24; ++i)
    if (!d.skin_unlocked[static_cast<std::size_t>(i)])
      lists[static_cast<std::size_t>(i / 12)].push_back(i);
  return lists;
}

// Replaces the first match only. A pattern that is not found fails the test but returns the text
// unchanged, so a test whose pattern no longer fits the saved format cannot pass unnoticed. The
// check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace

// -- first start

TEST(DataManagerFirstStart, StoresTheNewProfileExactly) {
  TestWorld w;
  DataManager& dm = DataManager::instance();
  EXPECT_EQ(stored(w), kNewProfile);
  // Creating the profile stores it at once, with a single write, before anything has changed.
  EXPECT_EQ(w.store.set_count(), 1u);
  EXPECT_EQ(dm.user_data, UserData{});
  EXPECT_EQ(dm.user_data.coins_count, 250);
  EXPECT_EQ(dm.user_data.current_skin, 0);
  EXPECT_TRUE(dm.user_data.sound_on);
  EXPECT_FALSE(dm.user_data.vibration_on);
  EXPECT_EQ(dm.user_data.skin_unlocked.size(), 24u);
  // Tier 0 covers skins 0 to 11, and four of them are given from the start, which leaves eight to
  // buy. Tier 1 covers 12 to 23, all locked.
  EXPECT_EQ(dm.locked_skins[0], range(4, 12));
  EXPECT_EQ(dm.locked_skins[1], range(12, 24));
  EXPECT_EQ(&DataManager::instance(), &dm);  // created once, then the same owner
}

TEST(DataManagerFirstStart, AStoredEmptyMarkerIsANewProfile) {
  TestWorld w;
  // This exact text stands for "no profile yet" and is replaced like a missing record.
  w.store.set("user_data", "empty");
  DataManager::instance();
  EXPECT_EQ(stored(w), kNewProfile);
}

TEST(DataManagerFirstStart, EveryTestWorldStartsFromItsOwnStore) {
  {
    // The inner world ends before the next one begins. If its manager or store outlived it, the
    // balance below would read 1250 and not 250.
    TestWorld w;
    DataManager::instance().update_coins(1000);
  }
  TestWorld w;
  EXPECT_EQ(DataManager::instance().user_data.coins_count, 250);
  EXPECT_EQ(stored(w), kNewProfile);
}

// -- coins and crowns

TEST(DataManagerCounts, NeverGoBelowZeroAndNeverWrap) {
  // A result below zero stops at 0, so 250 - 300 gives 0 and not -50. INT_MAX - 1 + 5 stops at
  // INT_MAX, where a plain int addition would overflow, which is undefined behaviour in C++.
  const struct {
    int start, change, expected;
  } cases[] = {
      {250, -300, 0}, {250, -250, 0}, {250, 50, 300},
      {0, -1, 0},     {0, 0, 0},      {INT_MAX - 1, 5, INT_MAX},
  };
  for (const auto& c : cases) {
    for (const bool crowns : {false, true}) {
      SCOPED_TRACE(std::to_string(c.start) + (crowns ? " crowns " : " coins ") +
                   std::to_string(c.change));
      TestWorld w;
      DataManager& dm = DataManager::instance();
      // A reference into the live record: the start value is set without a write, and the update
      // below has to save the result itself. The same variable then shows the value in memory,
      // while the parsed text shows the stored one.
      int& count = crowns ? dm.user_data.crowns_count : dm.user_data.coins_count;
      count = c.start;
      crowns ? dm.update_crowns(c.change) : dm.update_coins(c.change);
      EXPECT_EQ(count, c.expected);
      const Json saved = *engine::parse_json(stored(w));
      EXPECT_EQ(saved[crowns ? "crowns_count" : "coins_count"], c.expected);
    }
  }
}

TEST(DataManagerCounts, TheCounterIsOptional) {
  TestWorld w;
  DataManager& dm = DataManager::instance();
  dm.update_coins(5);  // no counter made yet
  engine::GameObject& counter = w.make("Coins");
  counter.add_component<CoinsController>();
  w.run_frames(1);
  ASSERT_TRUE(CoinsController::instance);
  dm.update_coins(5);
  dm.update_crowns(1);
  // With the counter destroyed, instance must read as empty again, and the updates that follow
  // must not reach for the dead object. Three updates of 5 make 250 + 15 = 265; the two crown
  // updates make 2.
  w.scene.destroy(counter);
  w.run_frames(1);
  EXPECT_FALSE(CoinsController::instance);
  dm.update_coins(5);
  dm.update_crowns(1);
  EXPECT_EQ(dm.user_data.coins_count, 265);
  EXPECT_EQ(dm.user_data.crowns_count, 2);
}

// -- buying a random skin

TEST(DataManagerPurchase, ExactlyThePriceBuysOneLockedSkin) {
  TestWorld w;
  DataManager& dm = DataManager::instance();
  // A second generator with the same seed foretells the pick. It holds only while the purchase
  // makes the first draw in this world and draws from 0 to 7, one value for each skin still locked
  // in tier 0.
  engine::Random expected_draws(1);  // the world's seed
  const int k = expected_draws.range(0, 8);
  const std::size_t lines_before = w.log_lines().size();

  // The price equals the whole starting balance: having exactly enough is enough, and 0 coins
  // remain.
  const int s = dm.unlock_random_skin(0, 250);

  EXPECT_EQ(s, 4 + k);
  ASSERT_EQ(w.log_lines().size(), lines_before + 2);
  EXPECT_EQ(w.log_lines()[lines_before], "rnd_index : " + std::to_string(k));
  EXPECT_EQ(w.log_lines()[lines_before + 1], "new_skin : " + std::to_string(s));
  EXPECT_EQ(dm.user_data.coins_count, 0);
  EXPECT_TRUE(dm.user_data.skin_unlocked[static_cast<std::size_t>(s)]);
  EXPECT_EQ(dm.user_data.current_skin, 0);  // bought, not put on
  // The bought skin leaves the list and the others keep their order. With k = 2, skin 6 is bought
  // and 4, 5, 7, 8, 9, 10, 11 remain.
  std::vector<int> rest = range(4, 12);
  rest.erase(rest.begin() + k);
  EXPECT_EQ(dm.locked_skins[0], rest);
  EXPECT_EQ(dm.locked_skins[1], range(12, 24));
  // Built from the defaults, so a change to any other member would show. The comparison comes
  // after a restart with no explicit save before it: the purchase has to store the skin and the
  // spent coins itself.
  UserData expected;
  expected.coins_count = 0;
  expected.skin_unlocked[static_cast<std::size_t>(s)] = true;
  EXPECT_EQ(restart().user_data, expected);
}

TEST(DataManagerPurchase, NothingChangesWhenItCannotBuy) {
  // Each row leaves one reason to refuse. The sold-out and unknown tiers cost 0 with 100000 coins
  // at hand, so money cannot be what stops them; the two short rows lack exactly one coin.
  const struct {
    const char* name;
    int coins, tier, price;
    bool sell_out_tier_0;
  } cases[] = {
      {"one coin short", 249, 0, 250, false},  {"tier 1 one coin short", 0, 1, 1, false},
      {"tier sold out", 100000, 0, 0, true},   {"no such tier", 100000, 2, 0, false},
      {"negative tier", 100000, -1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    DataManager& dm = DataManager::instance();
    if (c.sell_out_tier_0) {
      // Eight free purchases empty tier 0, which starts with skins 4 to 11 locked. A refusal here
      // would return -1 and end the test before it could check the wrong thing.
      for (int i = 0; i < 8; ++i) ASSERT_GE(dm.unlock_random_skin(0, 0), 0);
    }
    dm.user_data.coins_count = c.coins;
    // Saved first so that store and memory agree. The counts of writes and log lines are taken
    // after this, so a difference can come only from the refused purchase.
    dm.save_data();
    const UserData before = dm.user_data;
    const auto locked_before = dm.locked_skins;
    const std::size_t writes = w.store.set_count();
    const std::size_t lines = w.log_lines().size();

    EXPECT_EQ(dm.unlock_random_skin(c.tier, c.price), -1);

    EXPECT_EQ(dm.user_data, before);
    EXPECT_EQ(dm.locked_skins, locked_before);
    EXPECT_EQ(w.store.set_count(), writes);
    EXPECT_EQ(w.log_lines().size(), lines);
  }
}

TEST(DataManagerPurchase, BuyingOutATierTakesEachSkinOnceInTheDrawnOrder) {
  for (const int tier : {0, 1}) {
    SCOPED_TRACE(tier);
    TestWorld w(7);
    DataManager& dm = DataManager::instance();
    dm.user_data.coins_count = 10000;
    // The draws the game must make: one integer in [0, n) per purchase, n the skins still locked.
    engine::Random draws(7);
    std::vector<int> locked = tier == 0 ? range(4, 12) : range(12, 24);
    std::vector<int> expected;
    while (!locked.empty()) {
      // The draw is a position in the shrinking list, not a skin number: drawing 0 twice in tier 0
      // gives skins 4 and 5. One extra draw inside a purchase would put the two generators out of
      // step and change the picks that follow.
      const int k = draws.range(0, static_cast<int>(locked.size()));
      expected.push_back(locked[static_cast<std::size_t>(k)]);
      locked.erase(locked.begin() + k);
    }
    std::vector<int> bought;
    for (std::size_t i = 0; i < expected.size(); ++i)
      bought.push_back(dm.unlock_random_skin(tier, 100));
    EXPECT_EQ(bought, expected);
    // Free of charge, so the empty tier alone can be the reason for the refusal.
    EXPECT_EQ(dm.unlock_random_skin(tier, 0), -1);
    EXPECT_TRUE(dm.locked_skins[static_cast<std::size_t>(tier)].empty());
    // Tier 0 sells 8 skins and leaves 10000 - 800 = 9200 coins, tier 1 sells 12 and leaves 8800.
    // The tier not bought from keeps all its locked skins.
    EXPECT_EQ(dm.user_data.coins_count, 10000 - 100 * static_cast<int>(expected.size()));
    EXPECT_EQ(dm.locked_skins[static_cast<std::size_t>(1 - tier)].size(), tier == 0 ? 12u : 8u);
  }
}

// -- restart

TEST(DataManagerRestart, RebuildsTheTierListsFromTheOwnedSkins) {
  TestWorld w(3);
  DataManager& dm = DataManager::instance();
  dm.user_data.coins_count = 1000;
  const int bought = dm.unlock_random_skin(1, 300);
  // Written straight into the record, which leaves locked_skins in memory untouched. After the
  // restart the lists must follow these flags, so they have to be rebuilt from the owned skins at
  // load.
  dm.user_data.skin_unlocked[20] = true;
  dm.user_data.skin_unlocked[6] = true;
  // Putting on a skin saves the whole record, so the direct edits above reach the store with it.
  // Skin 20 is owned by now; a worn skin that is not owned would be changed by the load.
  dm.set_skin(20);
  const UserData before = dm.user_data;

  DataManager& again = restart();

  EXPECT_NE(&again, nullptr);
  EXPECT_EQ(again.user_data, before);
  std::vector<int> tier1;
  // Skipping both numbers keeps the list right even if the purchase had drawn skin 20 itself.
  for (int i = 12; i < 24; ++i)
    if (i != 20 && i != bought) tier1.push_back(i);
  EXPECT_EQ(again.locked_skins[1], tier1);
  EXPECT_EQ(again.locked_skins[0], (std::vector<int>{4, 5, 7, 8, 9, 10, 11}));
}

TEST(DataManagerRestart, AnySavedRecordReadsBackUnchanged) {
  // Profile 0 stays at the defaults. The others carry what is easily lost on the way through text:
  // quotes, backslashes, control characters, characters outside ASCII, the largest int, and skin
  // lists that are full or nearly empty. A negative level comes back as it was, unlike a negative
  // count.
  std::vector<UserData> profiles(4);
  profiles[1].tuto_done = true;
  profiles[1].name = "Zoë \"the fast\" \\ 名前";
  profiles[1].coins_count = INT_MAX;
  profiles[1].crowns_count = 12;
  profiles[1].current_level = -3;
  profiles[1].current_skin = 17;
  profiles[1].skin_unlocked[17] = true;  // a worn skin is an owned one
  profiles[1].sound_on = false;
  profiles[1].vibration_on = true;
  profiles[2].name = "";
  profiles[2].skin_unlocked.fill(true);
  profiles[2].coins_count = 0;
  profiles[3].name = "tab\tnew\nline";
  // With all skins locked but 9, the worn skin has to be 9 too. Left at 0 it would be repaired at
  // load and the profile would not come back equal.
  profiles[3].skin_unlocked.fill(false);
  profiles[3].skin_unlocked[9] = true;
  profiles[3].current_skin = 9;
  for (const UserData& p : profiles) {
    SCOPED_TRACE(p.name);
    TestWorld w;
    DataManager::instance().user_data = p;
    DataManager::instance().save_data();
    const std::string first = stored(w);
    DataManager& again = restart();
    EXPECT_EQ(again.user_data, p);
    EXPECT_EQ(again.locked_skins, locked_lists(p));
    // Saving what was just loaded must give the same bytes, so a profile does not drift over many
    // loads and saves.
    again.save_data();
    EXPECT_EQ(stored(w), first);
    EXPECT_FALSE(w.logged("repaired")) << first;
  }
}

// -- every change writes the whole record

TEST(DataManagerSave, EachChangeRewritesTheWholeRecord) {
  // Each row names the one piece of text that may change. The rest of the record is compared as
  // well, so a setter that disturbs another member fails. The last row sets the level to the value
  // it already has, and that still counts as one write.
  const struct {
    const char* name;
    std::function<void(DataManager&)> change;
    std::string from, to;
  } cases[] = {
      {"name", [](DataManager& d) { d.set_name("Zoë \"Z\""); }, R"("name":"Player1")",
       R"("name":"Zoë \"Z\"")"},
      {"options", [](DataManager& d) { d.set_sound_vibration(false, true); },
       R"("sound_on":true,"vibration_on":false)", R"("sound_on":false,"vibration_on":true)"},
      {"worn skin", [](DataManager& d) { d.set_skin(3); }, R"("current_skin":0)",
       R"("current_skin":3)"},
      {"level", [](DataManager& d) { d.set_level(4); }, R"("current_level":0)",
       R"("current_level":4)"},
      {"coins", [](DataManager& d) { d.update_coins(-50); }, R"("coins_count":250)",
       R"("coins_count":200)"},
      {"crowns", [](DataManager& d) { d.update_crowns(3); }, R"("crowns_count":0)",
       R"("crowns_count":3)"},
      {"same value again", [](DataManager& d) { d.set_level(0); }, R"("current_level":0)",
       R"("current_level":0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    DataManager& dm = DataManager::instance();
    // Taken after the manager exists, because creating the new profile has already written once.
    const std::size_t writes = w.store.set_count();
    c.change(dm);
    EXPECT_EQ(w.store.set_count(), writes + 1);
    EXPECT_EQ(stored(w), replaced(kNewProfile, c.from, c.to));
  }
}

TEST(DataManagerSave, TheTutorialFlagWaitsForTheNextSave) {
  TestWorld w;
  DataManager& dm = DataManager::instance();
  dm.user_data.tuto_done = true;  // set on the record directly, as the match does
  EXPECT_EQ(stored(w), kNewProfile);
  dm.update_coins(25);
  EXPECT_EQ(stored(w),
            replaced(replaced(kNewProfile, R"("tuto_done":false)", R"("tuto_done":true)"),
                     R"("coins_count":250)", R"("coins_count":275)"));
}

// -- damaged or hand-edited records

TEST(DataManagerDamagedRecord, ReadsWhatItCanAndDefaultsTheRest) {
  // The first function damages the stored record as parsed JSON, the second makes the matching
  // change to the expected profile. A missing member or one of the wrong type gets its default:
  // 12.5 coins become 250, not 12. Counts outside the int range are clamped, but a level outside
  // it goes back to 0.
  const struct {
    const char* name;
    std::function<void(Json&)> damage;
    std::function<void(UserData&)> expect;  // applied to the profile the record held
  } cases[] = {
      {"empty object", [](Json& j) { j = Json::object(); }, [](UserData& d) { d = UserData{}; }},
      {"coins missing", [](Json& j) { j.erase("coins_count"); },
       [](UserData& d) { d.coins_count = 250; }},
      {"coins as text", [](Json& j) { j["coins_count"] = "999"; },
       [](UserData& d) { d.coins_count = 250; }},
      {"coins as fraction", [](Json& j) { j["coins_count"] = 12.5; },
       [](UserData& d) { d.coins_count = 250; }},
      // Counts saturate at the int range, as adding to them does.
      {"coins beyond int", [](Json& j) { j["coins_count"] = 99999999999LL; },
       [](UserData& d) { d.coins_count = INT_MAX; }},
      {"coins beyond every integer", [](Json& j) { j["coins_count"] = 18446744073709551615ULL; },
       [](UserData& d) { d.coins_count = INT_MAX; }},
      {"crowns as a huge float", [](Json& j) { j["crowns_count"] = 1e300; },
       [](UserData& d) { d.crowns_count = INT_MAX; }},
      {"crowns far below int", [](Json& j) { j["crowns_count"] = -99999999999LL; },
       [](UserData& d) { d.crowns_count = 0; }},
      {"level beyond int", [](Json& j) { j["current_level"] = 99999999999LL; },
       [](UserData& d) { d.current_level = 0; }},
      {"negative counts",
       [](Json& j) {
         j["coins_count"] = -40;
         j["crowns_count"] = -2;
       },
       [](UserData& d) {
         // Negative numbers are still integers, so they are clamped to 0. The coins do not go back
         // to their default of 250.
         d.coins_count = 0;
         d.crowns_count = 0;
       }},
      {"name null", [](Json& j) { j["name"] = nullptr; }, [](UserData& d) { d.name = "Player1"; }},
      {"flags of the wrong type",
       [](Json& j) {
         // A number is not read as a flag: 1 does not count as true, and tuto_done falls back to
         // false although the saved profile had it set.
         j["tuto_done"] = 1;
         j["sound_on"] = "no";
         j["vibration_on"] = Json::array();
       },
       [](UserData& d) {
         d.tuto_done = false;
         d.sound_on = true;
         d.vibration_on = false;
       }},
      // The worn skin 13 is no longer owned: the first owned skin is worn instead.
      {"skins short",
       [](Json& j) {
         j["skin_unlocked"] = {true, false, true};
       },
       [](UserData& d) {
         // The three entries that are there are kept and the remaining 21 become locked. A short
         // list is not filled up from the starting skins.
         d.skin_unlocked = {true, false, true};
         d.current_skin = 0;
       }},
      {"skins long", [](Json& j) { j["skin_unlocked"] = std::vector<bool>(30, true); },
       [](UserData& d) { d.skin_unlocked.fill(true); }},
      {"skins not a list", [](Json& j) { j["skin_unlocked"] = "all"; },
       [](UserData& d) {
         // Without any list the starting skins 0 to 3 are given back. The worn skin 13 is not
         // among them, so 0 is worn.
         d.skin_unlocked = UserData{}.skin_unlocked;
         d.current_skin = 0;
       }},
      {"skins with odd entries",
       [](Json& j) {
         j["skin_unlocked"][1] = 1;
         j["skin_unlocked"][2] = nullptr;
       },
       [](UserData& d) {
         // An entry that is not a boolean counts as locked, and its neighbours keep their places.
         d.skin_unlocked[1] = false;
         d.skin_unlocked[2] = false;
       }},
  };
  // The profile the record held before it was damaged.
  UserData saved;
  // These values differ from those of a new profile, so a member that was wrongly set to its
  // default cannot pass for one that was kept.
  saved.tuto_done = true;
  saved.name = "Ada";
  saved.coins_count = 1234;
  saved.crowns_count = 5;
  saved.current_level = 2;
  saved.current_skin = 13;
  saved.skin_unlocked.fill(true);
  // Two locked skins make the row with the long list tell something: the first 24 of its 30
  // entries unlock both, and the other six are ignored.
  saved.skin_unlocked[5] = saved.skin_unlocked[20] = false;
  saved.sound_on = false;
  saved.vibration_on = true;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    DataManager::instance().user_data = saved;
    DataManager::instance().save_data();
    // The edit is made on the parsed tree, so the text written back is still valid JSON and the
    // load has to deal with wrong values alone.
    Json j = *engine::parse_json(stored(w));
    c.damage(j);
    const std::string damaged = engine::to_json_string(j);
    w.store.set("user_data", damaged);
    UserData expected = saved;
    c.expect(expected);

    DataManager& dm = restart();

    EXPECT_EQ(dm.user_data, expected);
    EXPECT_EQ(dm.locked_skins, locked_lists(expected));
    EXPECT_TRUE(w.logged("the saved profile in memory was repaired: "));
    EXPECT_EQ(stored(w), damaged);  // reading alone writes nothing
    EXPECT_FALSE(w.store.has("user_data_unreadable"));
    // The repaired values are themselves a valid record: saved and loaded again, they come back
    // the same.
    dm.save_data();
    EXPECT_EQ(restart().user_data, expected);
  }
}

TEST(DataManagerDamagedRecord, ExtraAndReorderedMembersAreIgnored) {
  TestWorld w;
  w.store.set(
      "user_data",
      R"({"gems":7,"vibration_on":true,"coins_count":90,"name":"Bo","tuto_done":true,)"
      R"("skin_unlocked":[true,true,true,true,true,false,false,false,false,false,false,false,)"
      R"(false,false,false,false,false,false,false,false,false,false,false,false],)"
      R"("crowns_count":1,"current_skin":4,"current_level":0,"sound_on":true,"extra":{"a":1}})");
  DataManager& dm = DataManager::instance();
  EXPECT_EQ(dm.user_data.coins_count, 90);
  EXPECT_EQ(dm.user_data.name, "Bo");
  EXPECT_EQ(dm.user_data.current_skin, 4);
  EXPECT_TRUE(dm.user_data.vibration_on);
  // The fifth entry is true, so skin 4 is owned beside 0 to 3. It may therefore be worn, and the
  // locked part of tier 0 starts at 5.
  EXPECT_EQ(dm.locked_skins[0], range(5, 12));
  EXPECT_FALSE(w.logged("repaired"));
  // The next save writes the known members in their fixed order, which drops the unknown ones. The
  // rfind call with position 0 looks at the start of the text only, so it tests the order as well
  // as the values.
  dm.set_level(1);
  EXPECT_EQ(stored(w).find("gems"), std::string::npos);
  EXPECT_EQ(stored(w).rfind(R"({"tuto_done":true,"name":"Bo","coins_count":90,)", 0), 0u)
      << stored(w);
}

TEST(DataManagerDamagedRecord, ARecordThatIsNotAnObjectIsSetAsideBeforeANewProfile) {
  // Some of these are valid JSON, such as the list, the string and 42, but without named members
  // there is nothing to recover. They are treated like garbage: set aside whole, with a new
  // profile in their place.
  const std::string cases[] = {
      "garbage", "[1,2,3]", "\"Player1\"", "", "null", "42",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    TestWorld w;
    w.store.set("user_data", text);
    DataManager& dm = DataManager::instance();
    EXPECT_EQ(dm.user_data, UserData{});
    EXPECT_EQ(stored(w), kNewProfile);
    EXPECT_EQ(w.store.get("user_data_unreadable", "absent"), text);
    EXPECT_TRUE(w.logged("the saved profile in memory is not a JSON object"));
    EXPECT_TRUE(w.logged("kept it under \"user_data_unreadable\" and started a new profile"));
  }
}

TEST(DataManagerDamagedRecord, AnEarlierSetAsideRecordIsNeverOverwritten) {
  TestWorld w;
  // The usual name for the copy is taken, so the next one gets the suffix _2 and the older text
  // stays.
  w.store.set("user_data_unreadable", "older");
  w.store.set("user_data", "newer garbage");
  DataManager::instance();
  EXPECT_EQ(w.store.get("user_data_unreadable", ""), "older");
  EXPECT_EQ(w.store.get("user_data_unreadable_2", ""), "newer garbage");
  EXPECT_TRUE(w.logged("kept it under \"user_data_unreadable_2\""));
  EXPECT_EQ(stored(w), kNewProfile);
}

// Damage in the text itself: the stored string of the profile above with one member's text
// replaced. Each costs one member at most, never the coins and skins.
TEST(DataManagerDamagedRecord, DamagedTextIsMendedAndTheRestOfTheRecordKept) {
  // Numbers such as 1e400 lie beyond the largest double, about 1.8e308. A count keeps the sign of
  // such a number and is clamped, to INT_MAX or to 0; a skin index or a flag falls back as if it
  // had the wrong type. In names, bytes that are not UTF-8 and unpaired surrogates become U+FFFD,
  // the bytes EF BF BD, while a proper pair beside them is kept.
  const struct {
    const char* name;
    std::string from, to;                   // in the stored text
    std::function<void(UserData&)> expect;  // applied to the profile the record held
    const char* logged;                     // part of the repair line
  } cases[] = {
      {"coins too large for a double", "\"coins_count\":1234", "\"coins_count\":1e400",
       [](UserData& d) { d.coins_count = INT_MAX; }, "numbers too large for a double"},
      {"crowns too small for a double", "\"crowns_count\":5", "\"crowns_count\":-1e999",
       [](UserData& d) { d.crowns_count = 0; }, "(read as 0)"},
      {"a 400-digit count", "\"coins_count\":1234", "\"coins_count\":" + std::string(400, '9'),
       [](UserData& d) { d.coins_count = INT_MAX; }, "numbers too large for a double"},
      {"skin index too large for a double", "\"current_skin\":13", "\"current_skin\":1E+400",
       [](UserData& d) { d.current_skin = 0; }, "current_skin is not an integer"},
      {"flag too large for a double", "\"tuto_done\":true", "\"tuto_done\":-1e400",
       [](UserData& d) { d.tuto_done = false; }, "tuto_done is not a boolean"},
      {"skin entry too large for a double", "\"skin_unlocked\":[true", "\"skin_unlocked\":[9e999",
       [](UserData& d) { d.skin_unlocked[0] = false; }, "not booleans"},
      {"invalid byte in the name", "\"Ada\"",
       "\"A\xff"
       "da\"",
       [](UserData& d) {
         // The literal is split because a hex escape takes in all hex digits that follow it:
         // written in one piece, the letters d and a would become part of the escape.
         d.name =
             "A\xEF\xBF\xBD"
             "da";
       },
       "not UTF-8"},
      {"cut-off sequence in the name", "\"Ada\"", "\"Ada\xE2\x82\"",
       [](UserData& d) { d.name = "Ada\xEF\xBF\xBD\xEF\xBF\xBD"; }, "not UTF-8"},
      {"lone high surrogate in the name", "\"Ada\"", "\"Ada\\ud83d\"",
       [](UserData& d) { d.name = "Ada\xEF\xBF\xBD"; }, "1 escaped lone surrogate"},
      {"lone low surrogate before a pair", "\"Ada\"", "\"\\uDE00\\ud83d\\ude00\"",
       [](UserData& d) { d.name = "\xEF\xBF\xBD\xF0\x9F\x98\x80"; }, "1 escaped lone surrogate"},
      {"two high surrogates", "\"Ada\"", "\"\\ud83d\\ud83d\"",
       [](UserData& d) { d.name = "\xEF\xBF\xBD\xEF\xBF\xBD"; }, "2 escaped lone surrogates"},
  };
  UserData saved;
  saved.tuto_done = true;
  saved.name = "Ada";
  saved.coins_count = 1234;
  saved.crowns_count = 5;
  saved.current_skin = 13;
  saved.skin_unlocked.fill(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    DataManager::instance().user_data = saved;
    DataManager::instance().save_data();
    // The patterns are matched against the text the save really writes, so each row damages one
    // known place and leaves the rest of the record alone.
    const std::string damaged = replaced(stored(w), c.from, c.to);
    w.store.set("user_data", damaged);
    UserData expected = saved;
    c.expect(expected);

    DataManager& dm = restart();

    EXPECT_EQ(dm.user_data, expected);
    EXPECT_EQ(dm.locked_skins, locked_lists(expected));
    EXPECT_TRUE(w.logged("the saved profile in memory was repaired: "));
    EXPECT_TRUE(w.logged(c.logged));
    EXPECT_FALSE(w.store.has("user_data_unreadable"));
    EXPECT_EQ(stored(w), damaged);  // reading alone writes nothing
    dm.update_coins(0);             // the next save writes the mended record, which reads clean
    w.store.set("user_data", stored(w));
    EXPECT_EQ(restart().user_data, expected);
  }
}

TEST(DataManagerDamagedRecord, AValidSurrogatePairIsNoDamage) {
  TestWorld w;
  // The two escapes of the pair form one character, U+1F600, which takes four bytes in UTF-8; the
  // last escape is a single character of two bytes. Escapes as such must not be reported as
  // damage.
  w.store.set("user_data", replaced(kNewProfile, "\"Player1\"", "\"\\ud83d\\ude00 \\u00e9\""));
  EXPECT_EQ(DataManager::instance().user_data.name, "\xF0\x9F\x98\x80 \xC3\xA9");
  EXPECT_FALSE(w.logged("repaired"));
}

// -- a store that stops taking writes (full or read-only disk)

TEST(DataManagerSave, AFailingStoreIsReportedOnceAndEverySaveRetries) {
  TestWorld w;
  DataManager& dm = DataManager::instance();
  // Counts the matching lines in the whole log at the moment of the call, so the number grows over
  // the test and is not reset by restart.
  auto reports = [&] {
    return std::count_if(w.log_lines().begin(), w.log_lines().end(), [](const std::string& l) {
      return l.find(
                 "progress cannot be saved in memory (the disk is full (simulated)); the game "
                 "goes on and tries again at the next save") != std::string::npos;
    });
  };
  w.store.fail_writes = true;
  // Three saves fail in a row, yet one line is logged: the manager remembers that it is failing
  // until a save succeeds, and save_failing shows that state.
  dm.update_coins(10);
  dm.update_crowns(1);
  dm.set_name("Bo");
  EXPECT_EQ(reports(), 1);
  EXPECT_TRUE(dm.save_failing());
  EXPECT_EQ(stored(w), kNewProfile);         // the store keeps the last record it took
  EXPECT_EQ(dm.user_data.coins_count, 260);  // play goes on from memory
  EXPECT_EQ(dm.user_data.name, "Bo");

  w.store.fail_writes = false;
  dm.set_level(2);  // the next save carries every change made meanwhile
  EXPECT_FALSE(dm.save_failing());
  EXPECT_TRUE(w.logged("progress is saved again in memory"));
  // This ends the manager that dm refers to, so the lines below ask for the instance again. 260 is
  // 250 + 10, a change whose own save had failed.
  EXPECT_EQ(restart().user_data.coins_count, 260);
  EXPECT_EQ(DataManager::instance().user_data.crowns_count, 1);
  EXPECT_EQ(DataManager::instance().user_data.name, "Bo");

  w.store.fail_writes = true;  // a new run of failures is reported again, once
  DataManager::instance().update_coins(1);
  DataManager::instance().update_coins(1);
  EXPECT_EQ(reports(), 2);
}

// -- the worn skin is one the player owns

TEST(DataManagerDamagedRecord, TheWornSkinIsCheckedAgainstTheOwnedOnes) {
  const struct {
    // The stored skin is worn only if it is one of 0 to 23 and owned; 24 is the first number past
    // the end. Otherwise the lowest owned skin is worn, 5 for the set 5 and 20, and the locked one
    // stays locked. With nothing owned the four starting skins are given back and 0 is worn.
    const char* name;
    int stored_skin;
    std::vector<int> owned;  // every other skin is locked
    int worn;
    std::vector<int> owned_after;
  } cases[] = {
      {"an owned skin", 13, {0, 1, 2, 3, 13}, 13, {0, 1, 2, 3, 13}},
      {"far out of range", 9999, {0, 1, 2, 3}, 0, {0, 1, 2, 3}},
      {"negative", -5, {0, 1, 2, 3}, 0, {0, 1, 2, 3}},
      {"the count of skins", 24, {0, 1, 2, 3}, 0, {0, 1, 2, 3}},
      {"a locked skin", 7, {0, 1, 2, 3}, 0, {0, 1, 2, 3}},
      {"a locked skin, the first owned one is worn", 0, {5, 20}, 5, {5, 20}},
      {"no skin owned at all", 3, {}, 0, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    Json j = *engine::parse_json(kNewProfile);
    j["current_skin"] = c.stored_skin;
    // The record starts as a new profile, so all 24 flags are written; otherwise skins 0 to 3
    // would stay owned in rows that do not list them.
    for (int s = 0; s < 24; ++s)
      j["skin_unlocked"][static_cast<std::size_t>(s)] =
          std::find(c.owned.begin(), c.owned.end(), s) != c.owned.end();
    w.store.set("user_data", engine::to_json_string(j));
    DataManager& dm = DataManager::instance();
    EXPECT_EQ(dm.user_data.current_skin, c.worn);
    for (int s = 0; s < 24; ++s)
      EXPECT_EQ(dm.user_data.skin_unlocked[static_cast<std::size_t>(s)],
                std::find(c.owned_after.begin(), c.owned_after.end(), s) != c.owned_after.end())
          << s;
    // A repair is expected exactly where the worn skin differs from the stored one. The log line
    // and the notice for the player must both agree with that.
    const bool repaired = c.worn != c.stored_skin;
    EXPECT_EQ(w.logged("current_skin " + std::to_string(c.stored_skin) + " is not an owned skin"),
              repaired);
    EXPECT_EQ(dm.load_notice().empty(), !repaired) << dm.load_notice();
    // The mended skin is what the next save stores, and it reads back clean.
    dm.save_data();
    restart();
    EXPECT_EQ(DataManager::instance().user_data.current_skin, c.worn);
    EXPECT_TRUE(DataManager::instance().load_notice().empty());
  }
}

// -- text the parser refuses still gives up every member it holds

TEST(DataManagerDamagedRecord, EveryMemberThatStillReadsIsRecoveredFromBrokenText) {
  // Unlike the starting values in each member, so whatever could not be recovered is visible as a
  // change back to the default.
  UserData saved;
  saved.tuto_done = true;
  saved.name = "Ada";
  saved.coins_count = 1234;
  saved.crowns_count = 5;
  saved.current_level = 2;
  saved.current_skin = 13;
  saved.skin_unlocked.fill(true);
  saved.skin_unlocked[5] = false;
  saved.sound_on = false;
  saved.vibration_on = true;
  // Built in a world of its own that ends with the lambda, so its store and manager are gone
  // before the rows create theirs.
  const std::string text = [&] {
    TestWorld w;
    DataManager::instance().user_data = saved;
    DataManager::instance().save_data();
    return stored(w);
  }();
  // Spelled out up to the seventh entry so that the damage lands in a known place: entry 5 is the
  // single locked skin, and entry 6 is the first one after it.
  const std::string skins_from = R"("skin_unlocked":[true,true,true,true,true,false,true)";
  const struct {
    const char* name;
    std::string damaged;
    std::function<void(UserData&)> expect;  // applied to the profile the record held
    const char* notice;                     // part of what the message box says
    // False for the control character and the flipped key. There the record can be repaired
    // without setting the text aside, so the checks for a copy are skipped.
    bool kept_copy = true;                  // the text was beyond the parser
  } cases[] = {
      {"a control character in the name",
       replaced(text, "\"Ada\"",
                "\"A\x01"
                "da\""),
       [](UserData& d) {
         // Split so that the letters after the escape are not read as more hex digits. The control
         // character is kept in the name, which is why the notice says that nothing was lost.
         d.name =
             "A\x01"
             "da";
       },
       "Nothing was lost", false},
      {"the final brace lost", text.substr(0, text.size() - 1), [](UserData&) {},
       "Nothing was lost"},
      {"cut off after the coins", text.substr(0, text.find(",\"crowns_count\"")),
       [](UserData& d) {
         // The flag, the name and the coins stand before the cut and are kept. The members behind
         // it are gone and take the values of a new profile.
         const UserData fresh;
         d.crowns_count = fresh.crowns_count;
         d.current_level = fresh.current_level;
         d.skin_unlocked = fresh.skin_unlocked;
         d.current_skin = 0;  // skin 13 is not among the starting skins
         d.sound_on = fresh.sound_on;
         d.vibration_on = fresh.vibration_on;
       },
       "Set back to the start: crowns, the level, the skin you wear, owned skins"},
      {"a flipped byte in a skin entry",
       replaced(text, skins_from, R"("skin_unlocked":[true,true,true,true,true,false,tsue)"),
       [](UserData& d) { d.skin_unlocked[6] = false; }, "owned skins"},
      {"a flipped byte between skin entries",
       replaced(text, skins_from, R"("skin_unlocked":[true,true,true,true,true,false-true)"),
       // The two entries read as one that is not a boolean; the rest move up by one.
       [](UserData& d) { d.skin_unlocked[23] = false; }, "owned skins"},
      {"the skin list's closing bracket lost", replaced(text, "true],", "true ,"), [](UserData&) {},
       "Nothing was lost"},
      {"the name's closing quote lost", replaced(text, "\"Ada\"", "\"Ada"),
       [](UserData& d) { d.name = "Player1"; }, "your name"},
      {"a flipped byte in a key", replaced(text, "\"coins_count\"", "\"coins_cou.t\""),
       [](UserData& d) { d.coins_count = 250; }, "coins", false},
      {"a colon lost", replaced(text, "\"crowns_count\":5", "\"crowns_count\"5"),
       [](UserData& d) { d.crowns_count = 0; }, "crowns"},
      {"the name nested 100000 levels deep",
       replaced(text, "\"Ada\"", std::string(100000, '[') + std::string(100000, ']')),
       [](UserData& d) { d.name = "Player1"; }, "your name"},
  };
  // Damage in one member must not cost those after it. In the last row the name is 100,000
  // brackets deep, and the load still has to step over it and read the coins, crowns and skins
  // that follow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.store.set("user_data", c.damaged);
    UserData expected = saved;
    c.expect(expected);

    DataManager& dm = DataManager::instance();

    EXPECT_EQ(dm.user_data, expected);
    EXPECT_EQ(dm.locked_skins, locked_lists(expected));
    EXPECT_TRUE(w.logged("was repaired: ")) << dm.load_notice();
    EXPECT_NE(dm.load_notice().find("Your saved progress was damaged and has been mended."),
              std::string::npos)
        << dm.load_notice();
    EXPECT_NE(dm.load_notice().find(c.notice), std::string::npos) << dm.load_notice();
    if (c.kept_copy) {
      // The damaged text is kept where nothing overwrites it, and the mended record replaces it.
      EXPECT_EQ(w.store.get("user_data_unreadable", "absent"), c.damaged);
      EXPECT_NE(dm.load_notice().find("A copy of the damaged record is kept"), std::string::npos);
      // A record that parses is repaired in memory and left alone until the next save. Here the
      // load itself replaces the stored text, after the damaged one has been copied.
      EXPECT_NE(stored(w), c.damaged);
    }
    // One save is enough to end the matter: the next load finds a clean record and has nothing
    // more to tell the player.
    dm.save_data();
    DataManager& again = restart();
    EXPECT_EQ(again.user_data, expected);
    EXPECT_TRUE(again.load_notice().empty()) << again.load_notice();
  }
}

TEST(DataManagerDamagedRecord, TheLoadSaysWhatThePlayerMustBeTold) {
  // The whole message is compared, not a part of it. In the last row the coins are a number in
  // quotes, which is not converted; the default happens to be 250 as well, so the balance looks
  // the same, but the repair is still reported.
  const struct {
    const char* name;
    std::string stored;
    const char* notice;  // empty: nothing to tell
  } cases[] = {
      {"a new profile", "empty", ""},
      {"a clean record", kNewProfile, ""},
      {"not a record at all", "garbage",
       "Your saved progress could not be read, so a new profile was started. The old record is "
       "kept in the save file."},
      {"a member of the wrong type", replaced(kNewProfile, "250", "\"250\""),
       "Your saved progress was damaged and has been mended. Set back to the start: coins."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    // In this table "empty" means that the store is left untouched, so the first row tests a
    // missing record.
    if (c.stored != "empty") w.store.set("user_data", c.stored);
    EXPECT_EQ(DataManager::instance().load_notice(), c.notice);
  }
}

TEST(DataManagerDamagedRecord, ManyMembersAreReadInLinearTime) {
  // 300,000 members the game does not know: each must cost the same, not grow with the others
  // (a quadratic read took most of a minute here).
  std::string text = kNewProfile.substr(0, kNewProfile.size() - 1);
  // The final brace was cut off above, so members of the form ,"k0":0 can be appended before the
  // object is closed again. All the names are different.
  for (int i = 0; i < 300000; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  TestWorld w;
  w.store.set("user_data", text);
  // Unknown members change nothing in the profile and are no damage, so there is no notice either.
  EXPECT_EQ(DataManager::instance().user_data, UserData{});
  EXPECT_TRUE(DataManager::instance().load_notice().empty());
}

// -- one payment, one write

TEST(DataManagerSave, ARewardIsOneWrite) {
  // The rows cover a single payment, a tripled one, coins without crowns, and a negative amount,
  // which takes 40 away and leaves 250 - 40 = 210.
  const struct { int coins, crowns; } cases[] = {{25, 1}, {75, 3}, {500, 0}, {-40, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, " + std::to_string(c.crowns) + " crowns");
    TestWorld w;
    DataManager& dm = DataManager::instance();
    dm.user_data.tuto_done = true;  // as the match leaves it after the tutorial
    const std::size_t writes = w.store.set_count();
    // Coins, crowns and the waiting tutorial flag go out in the same write, so a stop between two
    // saves cannot leave the coins stored without the crowns.
    dm.pay_reward(c.coins, c.crowns);
    EXPECT_EQ(w.store.set_count(), writes + 1);
    const UserData back = restart().user_data;
    EXPECT_EQ(back.coins_count, std::max(0, 250 + c.coins));
    EXPECT_EQ(back.crowns_count, c.crowns);
    EXPECT_TRUE(back.tuto_done);
  }
}

TEST(DataManagerSave, TheStoredRecordIsWhatTheStoreHolds) {
  TestWorld w;
  DataManager& dm = DataManager::instance();
  dm.update_coins(10);
  ASSERT_TRUE(dm.stored_user_data());
  EXPECT_EQ(dm.stored_user_data()->coins_count, 260);
  w.store.fail_writes = true;  // the disk fills: memory runs ahead of the store
  // This save fails, so memory reaches 270 while stored_user_data still answers 260. It must
  // therefore read what the store holds and not return a copy of user_data.
  dm.update_coins(10);
  EXPECT_EQ(dm.user_data.coins_count, 270);
  EXPECT_EQ(dm.stored_user_data()->coins_count, 260);
}
