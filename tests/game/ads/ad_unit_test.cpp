// The ad unit's load-and-play machine, driven by the test network's events.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ad_fixture.h"
#include "game/ads/ad_unit.h"

using game::AdUnit;
using State = AdUnit::AdStateEnum;

namespace {

// Gives failure messages a readable state. The switch has no default, so a compiler can warn when
// a new enumerator is not handled.
const char* name(State s) {
  switch (s) {
    case State::EMPTY:
      return "EMPTY";
    case State::LOADING:
      return "LOADING";
    case State::LOADED:
      return "LOADED";
    case State::PLAYING:
      return "PLAYING";
  }
  return "?";
}

/// A bare unit on its own object, woken and ticked once.
struct UnitRig : AdRig {
  // The id is set before the first frame and before any load, because the unit hands it to the
  // network when it creates an ad.
  UnitRig() {
    unit = &w.make("Ads").add_component<AdUnit>();
    unit->adId = "publisher/unit";
    w.run_frames(1);
  }

  /// Drives a fresh unit into `s` the way the network would, with no callbacks registered. EMPTY
  /// is reached through a failed load, so there is an ad whose late events can still arrive.
  void reach(State s) {
    // The null callback leaves ad_loaded_callback empty, so reaching a state journals nothing. The
    // steps build on each other, LOADING, LOADED, PLAYING, and stop at the one asked for; draining
    // the queue instead of running frames keeps unit ticks out of it.
    unit->loadAd(nullptr);
    if (s == State::EMPTY) {
      ad().fire_failed_to_load();
      deliver();
      return;
    }
    if (s == State::LOADING) return;
    ad().fire_loaded();
    deliver();
    if (s == State::LOADED) return;
    // A failed ASSERT returns from this helper alone and not from the test, so a caller that
    // depends on the state should check it again.
    ASSERT_TRUE(unit->playAd(nullptr, nullptr));
  }

  /// Registers journaling callbacks in all three fields.
  void arm() {
    // The fields are set directly, because loadAd and playAd would register callbacks but could
    // also change the state under test.
    unit->ad_loaded_callback.set(rec("loaded_cb"));
    unit->ad_callback.set(rec("closed_cb"));
    unit->ad_reward_callback.set(rec("reward_cb"));
  }

  AdUnit* unit = nullptr;
};

class AdUnitTest : public ::testing::Test, public UnitRig {};

// TICK_AFTER_CLOSED is no network event: the test raises the unit's closed flag by hand and lets
// the next frame tick act on it.
enum class Event { LOADED, FAILED, OPENING, CLOSED, REWARD, TICK_AFTER_CLOSED };

const char* name(Event e) {
  switch (e) {
    case Event::LOADED:
      return "loaded";
    case Event::FAILED:
      return "failed to load";
    case Event::OPENING:
      return "opening";
    case Event::CLOSED:
      return "closed";
    case Event::REWARD:
      return "reward";
    case Event::TICK_AFTER_CLOSED:
      return "frame tick with the closed flag";
  }
  return "?";
}

}  // namespace

TEST_F(AdUnitTest, StartsEmptyWithNoCallbacks) {
  EXPECT_EQ(unit->state, State::EMPTY);
  EXPECT_EQ(unit->adId, "publisher/unit");
  EXPECT_FALSE(unit->reloadOnClosed);
  EXPECT_FALSE(unit->adClosedEventCalled);
  EXPECT_FALSE(unit->ad_callback || unit->ad_loaded_callback || unit->ad_reward_callback);
  EXPECT_EQ(unit->rewarded_ad, nullptr);
}

// Every event in every state: the state and callbacks right after the handler, and after the
// next frame tick (where the closed event takes effect).
TEST(AdUnitStateMachine, EveryEventInEveryState) {
  using J = Journal;
  // `in_handler` is the journal after the event's handler and `after_tick_total` the whole journal
  // one frame later, so earlier entries are repeated there. Loaded and failed count in LOADING
  // alone, opening in LOADED alone and closed in PLAYING alone, while a reward runs its callback
  // in any state. A tick with the flag set empties the unit from every state: from LOADING it runs
  // loaded_cb, from PLAYING closed_cb, and from LOADED none.
  struct Case {
    State from;
    Event event;
    State after_handler;
    J in_handler;
    bool flag;
    State after_tick;
    J after_tick_total;
  } cases[] = {
      {State::EMPTY, Event::LOADED, State::EMPTY, {}, false, State::EMPTY, {}},
      {State::EMPTY, Event::FAILED, State::EMPTY, {}, false, State::EMPTY, {}},
      {State::EMPTY, Event::OPENING, State::EMPTY, {}, false, State::EMPTY, {}},
      {State::EMPTY, Event::CLOSED, State::EMPTY, {}, false, State::EMPTY, {}},
      {State::EMPTY,
       Event::REWARD,
       State::EMPTY,
       {"reward_cb"},
       false,
       State::EMPTY,
       {"reward_cb"}},
      {State::EMPTY, Event::TICK_AFTER_CLOSED, State::EMPTY, {}, true, State::EMPTY, {}},

      {State::LOADING,
       Event::LOADED,
       State::LOADED,
       {"loaded_cb"},
       false,
       State::LOADED,
       {"loaded_cb"}},
      {State::LOADING,
       Event::FAILED,
       State::EMPTY,
       {"loaded_cb"},
       false,
       State::EMPTY,
       {"loaded_cb"}},
      {State::LOADING, Event::OPENING, State::LOADING, {}, false, State::LOADING, {}},
      {State::LOADING, Event::CLOSED, State::LOADING, {}, false, State::LOADING, {}},
      {State::LOADING,
       Event::REWARD,
       State::LOADING,
       {"reward_cb"},
       false,
       State::LOADING,
       {"reward_cb"}},
      {State::LOADING,
       Event::TICK_AFTER_CLOSED,
       State::LOADING,
       {},
       true,
       State::EMPTY,
       {"loaded_cb"}},

      {State::LOADED, Event::LOADED, State::LOADED, {}, false, State::LOADED, {}},
      {State::LOADED, Event::FAILED, State::LOADED, {}, false, State::LOADED, {}},
      {State::LOADED, Event::OPENING, State::PLAYING, {}, false, State::PLAYING, {}},
      {State::LOADED, Event::CLOSED, State::LOADED, {}, false, State::LOADED, {}},
      {State::LOADED,
       Event::REWARD,
       State::LOADED,
       {"reward_cb"},
       false,
       State::LOADED,
       {"reward_cb"}},
      {State::LOADED, Event::TICK_AFTER_CLOSED, State::LOADED, {}, true, State::EMPTY, {}},

      {State::PLAYING, Event::LOADED, State::PLAYING, {}, false, State::PLAYING, {}},
      {State::PLAYING, Event::FAILED, State::PLAYING, {}, false, State::PLAYING, {}},
      {State::PLAYING, Event::OPENING, State::PLAYING, {}, false, State::PLAYING, {}},
      {State::PLAYING, Event::CLOSED, State::PLAYING, {}, true, State::EMPTY, {"closed_cb"}},
      {State::PLAYING,
       Event::REWARD,
       State::PLAYING,
       {"reward_cb"},
       false,
       State::PLAYING,
       {"reward_cb"}},
      {State::PLAYING,
       Event::TICK_AFTER_CLOSED,
       State::PLAYING,
       {},
       true,
       State::EMPTY,
       {"closed_cb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name(c.event)) + " in " + name(c.from));
    UnitRig t;
    t.reach(c.from);
    ASSERT_EQ(t.unit->state, c.from);
    // Armed after the state is reached, since the way there would already have used up loaded_cb.
    t.arm();
    const std::size_t ads_before = t.net->ads().size();
    auto& ad = t.ad();
    switch (c.event) {
      case Event::LOADED:
        ad.fire_loaded();
        break;
      case Event::FAILED:
        ad.fire_failed_to_load();
        break;
      case Event::OPENING:
        ad.fire_opening();
        break;
      case Event::CLOSED:
        ad.fire_closed();
        break;
      case Event::REWARD:
        ad.fire_user_earned_reward();
        break;
      case Event::TICK_AFTER_CLOSED:
        // The closed handler ignores the event outside PLAYING, so setting the flag directly is
        // how the tick gets exercised in the other states.
        t.unit->adClosedEventCalled = true;
        break;
    }
    t.deliver();
    // Names are compared so that a mismatch prints words instead of enum numbers. One side is a
    // std::string, which makes this a comparison of text and not of pointers.
    EXPECT_EQ(name(t.unit->state), std::string(name(c.after_handler)));
    EXPECT_EQ(t.journal, c.in_handler);
    EXPECT_EQ(t.unit->adClosedEventCalled, c.flag);

    t.w.run_frames(1);
    EXPECT_EQ(name(t.unit->state), std::string(name(c.after_tick)));
    EXPECT_EQ(t.journal, c.after_tick_total);
    // The tick consumes the flag in every state; left standing, it would empty the unit again in a
    // later frame.
    EXPECT_FALSE(t.unit->adClosedEventCalled);
    EXPECT_EQ(t.net->ads().size(), ads_before) << "no event starts a load (reloadOnClosed is off)";
    // A callback that ran is cleared; the others stay registered.
    const auto ran = [&](const char* cb) {
      return std::find(t.journal.begin(), t.journal.end(), cb) != t.journal.end();
    };
    // For a failed load in LOADING, loaded_cb has run, so ad_loaded_callback must be empty while
    // the other two are still set.
    EXPECT_EQ(static_cast<bool>(t.unit->ad_loaded_callback), !ran("loaded_cb"));
    EXPECT_EQ(static_cast<bool>(t.unit->ad_callback), !ran("closed_cb"));
    EXPECT_EQ(static_cast<bool>(t.unit->ad_reward_callback), !ran("reward_cb"));
  }
}

TEST_F(AdUnitTest, LoadAdStartsALoadOnlyWhenEmptyButAlwaysStoresTheCallback) {
  unit->loadAd(rec("first"));
  EXPECT_EQ(unit->state, State::LOADING);
  ASSERT_EQ(net->ads().size(), 1u);
  EXPECT_EQ(ad().ad_unit_id(), "publisher/unit");
  EXPECT_EQ(ad().load_count(), 1);
  EXPECT_EQ(unit->rewarded_ad, net->latest());

  unit->loadAd(rec("second"));  // already loading: the callback is replaced, no new load
  EXPECT_EQ(net->ads().size(), 1u);
  EXPECT_EQ(ad().load_count(), 1);
  // The last registration wins even when it is null, so of the three journaling callbacks given
  // here "third" is the one that runs.
  unit->loadAd(nullptr);  // an absent callback replaces too
  EXPECT_FALSE(unit->ad_loaded_callback);
  unit->loadAd(rec("third"));
  ad().fire_loaded();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"third"}));
  EXPECT_EQ(unit->state, State::LOADED);
}

TEST(AdUnitPlayAd, OutsideLoadedItFailsButKeepsTheCallbacks) {
  for (State s : {State::EMPTY, State::LOADING, State::PLAYING}) {
    SCOPED_TRACE(name(s));
    UnitRig t;
    t.reach(s);
    // The count is 1 in PLAYING, where reach has already shown the ad, and 0 in the other two
    // states, so it is compared with its earlier value and not with zero.
    const int shows = t.ad().show_count();
    // The return value speaks for the show alone: the callbacks are stored although it is false,
    // and a later close or reward will run them.
    EXPECT_FALSE(t.unit->playAd(t.rec("closed_cb"), t.rec("reward_cb")));
    EXPECT_EQ(t.unit->state, s);
    EXPECT_TRUE(t.unit->ad_callback);
    EXPECT_TRUE(t.unit->ad_reward_callback);
    EXPECT_EQ(t.ad().show_count(), shows);
    EXPECT_TRUE(t.journal.empty());
  }
}

TEST_F(AdUnitTest, PlayAdShowsALoadedAd) {
  reach(State::LOADED);
  EXPECT_TRUE(unit->playAd(rec("closed_cb"), rec("reward_cb")));
  EXPECT_EQ(unit->state, State::PLAYING);
  EXPECT_EQ(ad().show_count(), 1);
}

TEST_F(AdUnitTest, PlayAdOnAnExpiredAdEmptiesTheUnitWithoutCallbacks) {
  reach(State::LOADED);
  unit->ad_loaded_callback.set(rec("loaded_cb"));
  // The unit still says LOADED, so playAd has to ask the ad itself before showing it. It then goes
  // to EMPTY, from where a new load can start.
  ad().set_loaded(false);  // the network no longer has the ad
  EXPECT_FALSE(unit->playAd(rec("closed_cb"), nullptr));
  EXPECT_EQ(unit->state, State::EMPTY);
  EXPECT_EQ(ad().show_count(), 0);
  w.run_frames(1);
  EXPECT_TRUE(journal.empty()) << "LOADED to EMPTY runs no callback";
}

TEST_F(AdUnitTest, PlayOrLoad) {
  EXPECT_FALSE(unit->playOrLoad(rec("closed_cb")));
  EXPECT_EQ(unit->state, State::LOADING);  // a load without callback has started
  EXPECT_FALSE(unit->ad_loaded_callback);
  ad().fire_loaded();
  w.run_frames(1);
  EXPECT_EQ(unit->state, State::LOADED);  // nothing plays it by itself
  // Stands for a callback left from earlier use. playOrLoad replaces it with none, so an old
  // reward cannot be paid for the new ad.
  unit->ad_reward_callback.set(rec("stale reward"));
  EXPECT_TRUE(unit->playOrLoad(rec("closed_cb")));
  EXPECT_EQ(unit->state, State::PLAYING);
  EXPECT_FALSE(unit->ad_reward_callback) << "playOrLoad registers no reward";
  ad().fire_closed();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"closed_cb"}));
}

TEST_F(AdUnitTest, OpeningBeforePlayAdMakesTheUnitPlaying) {
  reach(State::LOADED);
  // The network's opening event moves a LOADED unit to PLAYING by itself. The playAd below is then
  // refused and shows nothing, but its closed callback is stored in time for the close.
  ad().fire_opening();
  w.run_frames(1);
  EXPECT_EQ(unit->state, State::PLAYING);
  EXPECT_FALSE(unit->playAd(rec("closed_cb"), nullptr));
  EXPECT_EQ(ad().show_count(), 0);
  ad().fire_closed();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"closed_cb"}))
      << "the callbacks given to the failed playAd were kept";
}

TEST_F(AdUnitTest, ReloadOnClosedStartsAFreshLoadAfterTheClose) {
  unit->reloadOnClosed = true;
  reach(State::PLAYING);
  // Registered after reach, which plays the ad with null callbacks and would have overwritten an
  // earlier registration.
  unit->ad_callback.set(rec("closed_cb"));
  // Holding the first ad keeps its address in use, so the pointer comparison below cannot mistake
  // a new ad for it.
  const auto shown = net->latest();
  ad().fire_closed();
  // One frame does it all: the queued close raises the flag, and the tick empties the unit, runs
  // the closed callback and starts the next load without a loaded callback.
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"closed_cb"}));
  EXPECT_EQ(unit->state, State::LOADING);
  ASSERT_EQ(net->ads().size(), 2u);
  EXPECT_NE(net->latest(), shown);
  EXPECT_EQ(unit->rewarded_ad, net->latest());
  EXPECT_FALSE(unit->ad_loaded_callback);
}

TEST_F(AdUnitTest, RewardRunsOnceAndOnlyWhenRegistered) {
  reach(State::PLAYING);
  // A reward that finds no callback is lost, not kept: the one registered afterwards waits for a
  // new event. Of the two rewards that follow, the first clears the callback and the second finds
  // none, which leaves one entry.
  ad().fire_user_earned_reward();  // nothing registered
  w.run_frames(1);
  unit->ad_reward_callback.set(rec("reward_cb"));
  ad().fire_user_earned_reward();
  ad().fire_user_earned_reward();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"reward_cb"}));
}

TEST_F(AdUnitTest, TheClosedEffectWaitsForTheUnitsOwnFrameTick) {
  reach(State::PLAYING);
  unit->ad_callback.set(rec("closed_cb"));
  unit->game_object().set_active(false);  // an inactive unit gets no frame ticks
  // The event still reaches the inactive unit through the scene's queue and raises the flag.
  // Without ticks the flag just waits, through three frames here, and takes effect in the first
  // frame after the unit is active again.
  ad().fire_closed();
  w.run_frames(3);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(unit->state, State::PLAYING);
  EXPECT_TRUE(unit->adClosedEventCalled);
  unit->game_object().set_active(true);
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"closed_cb"}));
  EXPECT_EQ(unit->state, State::EMPTY);
}

TEST_F(AdUnitTest, EventsAfterTheUnitIsGoneFindNothingToCall) {
  reach(State::LOADING);
  unit->ad_loaded_callback.set(rec("loaded_cb"));
  unit->ad_reward_callback.set(rec("reward_cb"));
  // The shared pointer keeps the ad usable after the unit that requested it is destroyed, so its
  // events can still be fired.
  auto pending = net->latest();
  w.scene.destroy(unit->game_object());
  w.run_frames(1);  // gone at the end of this frame
  pending->fire_loaded();
  pending->fire_user_earned_reward();
  pending->fire_closed();
  // These frames drain the queued events. Both callbacks were registered on the unit and went with
  // it, so the journal stays empty.
  w.run_frames(2);
  EXPECT_TRUE(journal.empty());
}
