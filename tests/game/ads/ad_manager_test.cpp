// The rewarded-ad service as its callers see it: one request, its callbacks and their order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ad_fixture.h"
#include "ad_script.h"
#include "engine/ads/simulated_ad_network.h"
#include "game/ads/ad_manager.h"

using engine::ads::TestAdNetwork;
using game::AdManager;
using game::AdUnit;
using State = AdUnit::AdStateEnum;

namespace {

/// The manager on its scene object, loaded.
struct ManagerRig : AdRig {
  // One frame passes before any request, so a test starts from a manager that already has its unit
  // and has asked the network to initialise.
  ManagerRig() {
    manager = &w.make("AdManager").add_component<AdManager>();
    w.run_frames(1);
  }

  /// A request whose callbacks journal "<tag>:closed", "<tag>:failed" and "<tag>:reward".
  void request(const std::string& tag) {
    manager->load_and_play_rewarded_video(rec(tag + ":closed"), rec(tag + ":failed"),
                                          rec(tag + ":reward"));
  }
  // Needs a live manager that has had its first frame; a test that destroys the manager must not
  // call this afterwards.
  AdUnit& unit() { return *manager->get_rewarded_ad(); }

  AdManager* manager = nullptr;
};

class AdManagerTest : public ::testing::Test, public ManagerRig {};

}  // namespace

TEST_F(AdManagerTest, InitPublishesTheManagerAndConfiguresItsUnit) {
  EXPECT_EQ(AdManager::instance.get(), manager);
  AdUnit* u = manager->get_rewarded_ad();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(&u->game_object(), &manager->game_object());
  EXPECT_EQ(manager->game_object().get_components<AdUnit>().size(), 1u);
  EXPECT_EQ(u->state, State::EMPTY);
  // With reloading off, a closed ad leaves the unit EMPTY, and the next load starts with the next
  // request.
  EXPECT_FALSE(u->reloadOnClosed);
  EXPECT_EQ(u->adId, AdManager::kDefaultRewardedId);
  EXPECT_EQ(manager->get_rewarded_id(), AdManager::kDefaultRewardedId);
  EXPECT_EQ(net->initialize_count(), 1);
  EXPECT_TRUE(net->ads().empty()) << "nothing is loaded in advance";

  // Requests do not wait for the initialisation.
  request("a");
  EXPECT_EQ(u->state, State::LOADING);
  EXPECT_EQ(ad().load_count(), 1);
  EXPECT_FALSE(w.logged("AdMob initialized"));
  // The completion is reported through the queue, so the log line appears in the next frame. It is
  // counted, not just searched for, to show that it is written once.
  net->complete_initialization();
  w.run_frames(1);
  EXPECT_EQ(std::count(w.log_lines().begin(), w.log_lines().end(), "AdMob initialized"), 1);
}

TEST_F(AdManagerTest, TheRewardedIdIsASetting) {
  // The unit was already set up with the default id in the rig's first frame, so the new id has to
  // reach it before the next ad is created.
  manager->set_rewarded_id("publisher/other-unit");
  EXPECT_EQ(manager->get_rewarded_id(), "publisher/other-unit");
  request("a");
  EXPECT_EQ(ad().ad_unit_id(), "publisher/other-unit");
}

TEST(AdManagerSetting, TheDefaultRewardedIdIsAcceptedByTheSimulatedNetwork) {
  EXPECT_FALSE(std::string(AdManager::kDefaultRewardedId).empty());
  EXPECT_TRUE(engine::ads::SimulatedAdNetwork::is_valid_ad_unit_id(AdManager::kDefaultRewardedId));
}

// The callbacks of one request, for each way the network can answer.
TEST(AdManagerRequest, CallbackOrder) {
  using enum AdStep;
  // `steps` is played in order, with FRAME running one frame, and `expected` is the whole journal
  // at the end. In "reward in the frame of the close" CLOSED is fired first, yet the journal reads
  // reward, closed: the reward runs in its event handler, while the close waits for the unit's
  // tick later in that frame. With a FRAME between them the close is reported first, and the late
  // reward still runs.
  struct Case {
    const char* name;
    std::vector<AdStep> steps;
    Journal expected;
    int shows;
  } cases[] = {
      {"reward before the close",
       {LOADED, FRAME, OPENING, REWARD, FRAME, CLOSED, FRAME},
       {"reward", "closed"},
       1},
      {"reward in the frame of the close",
       {LOADED, FRAME, CLOSED, REWARD, FRAME},
       {"reward", "closed"},
       1},
      {"reward after the close",
       {LOADED, FRAME, CLOSED, FRAME, REWARD, FRAME},
       {"closed", "reward"},
       1},
      {"closed without reward",
       {LOADED, FRAME, OPENING, FRAME, CLOSED, FRAME, FRAME},
       {"closed"},
       1},
      {"load failed", {FAILED, FRAME, FRAME}, {"failed"}, 0},
      {"ad expired before it was shown", {EXPIRED_AT_SHOW, FRAME, FRAME}, {"failed"}, 0},
      {"load never completes", {FRAME, FRAME, FRAME}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerRig r;
    r.manager->load_and_play_rewarded_video(r.rec("closed"), r.rec("failed"), r.rec("reward"));
    auto& ad = r.ad();
    play_ad_script(ad, c.steps, [&] { r.w.run_frames(1); });
    EXPECT_EQ(r.journal, c.expected);
    EXPECT_EQ(ad.show_count(), c.shows);
    EXPECT_EQ(r.net->ads().size(), 1u) << "one request, one load";
    // An empty journal belongs to the load that never completes, which leaves the unit LOADING;
    // the cases that report something end EMPTY, ready for another request.
    EXPECT_EQ(r.unit().state, c.expected.empty() ? State::LOADING : State::EMPTY);
  }
}

TEST_F(AdManagerTest, TheAdPlaysAsSoonAsItHasLoaded) {
  request("a");
  ad().fire_loaded();
  deliver();  // the loaded handler itself shows the ad
  EXPECT_EQ(unit().state, State::PLAYING);
  EXPECT_EQ(ad().show_count(), 1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(AdManagerTest, AFailedLoadReportsInsideTheFailedHandler) {
  request("a");
  ad().fire_failed_to_load();
  // Draining the queue without a frame tick proves that the failure is reported by the handler
  // itself, unlike a close, which needs the tick.
  deliver();
  EXPECT_EQ(journal, (Journal{"a:failed"}));
  EXPECT_EQ(unit().state, State::EMPTY);
}

TEST_F(AdManagerTest, ASecondRequestWhileLoadingReplacesTheCallbacks) {
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "the load succeeds" : "the load fails");
    // Each pass builds its own rig, whose network replaces the fixture's. Everything below must
    // therefore go through `r`, not through the fixture's own ad() or journal.
    ManagerRig r;
    r.request("first");
    r.request("second");
    ASSERT_EQ(r.net->ads().size(), 1u);
    EXPECT_EQ(r.ad().load_count(), 1);
    if (succeeds) {
      r.ad().fire_loaded();
      r.w.run_frames(1);
      EXPECT_EQ(r.ad().show_count(), 1);
      r.ad().fire_user_earned_reward();
      r.ad().fire_closed();
      // The second frame gives a callback of the first request the chance to show up late; the
      // journal must hold the second request's entries alone.
      r.w.run_frames(2);
      EXPECT_EQ(r.journal, (Journal{"second:reward", "second:closed"}));
    } else {
      r.ad().fire_failed_to_load();
      r.w.run_frames(2);
      EXPECT_EQ(r.journal, (Journal{"second:failed"}));
    }
  }
}

TEST_F(AdManagerTest, ARequestWhileAnAdShowsStartsNoLoadAndGetsNoCallback) {
  request("first");
  ad().fire_loaded();
  w.run_frames(1);
  ASSERT_EQ(unit().state, State::PLAYING);
  // The unit is PLAYING, so this request is dropped whole: its callbacks are not stored, and those
  // of the first request stay in place for the reward and the close.
  request("second");
  EXPECT_EQ(net->ads().size(), 1u);
  EXPECT_EQ(ad().load_count(), 1);
  EXPECT_EQ(unit().state, State::PLAYING);
  ad().fire_user_earned_reward();
  ad().fire_closed();
  w.run_frames(3);
  EXPECT_EQ(journal, (Journal{"first:reward", "first:closed"}));
  EXPECT_EQ(unit().state, State::EMPTY);

  // The next request loads a fresh ad and is answered normally.
  request("third");
  // Two ads for three requests: the dropped one created none. From here ad() means the third
  // request's ad.
  ASSERT_EQ(net->ads().size(), 2u);
  ad().fire_loaded();
  w.run_frames(1);
  ad().fire_closed();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"first:reward", "first:closed", "third:closed"}));
}

TEST_F(AdManagerTest, TheClosedCallbackNeverRunsInsideTheClosedHandler) {
  request("a");
  ad().fire_loaded();
  w.run_frames(1);
  // The caller's screen reacts inside cb_closed; it must find the network's handler finished.
  bool inside_handler = false;
  ad().closed.subscribe(
      [&](engine::ads::RewardedAd&, const engine::ads::AdEventArgs&) { inside_handler = true; });
  manager->load_and_play_rewarded_video(nullptr, nullptr, nullptr);  // still PLAYING: no effect
  // Set directly on the unit, because a request made while PLAYING registers nothing. It takes the
  // place of "a:closed" and records whether the extra subscriber had already run.
  unit().ad_callback.set([&] {
    journal.push_back(inside_handler ? "closed after the handler" : "closed before the handler");
  });
  ad().fire_closed();
  // This runs the closed handler without a frame tick. The handler only raises
  // adClosedEventCalled, so the state stays PLAYING and the journal empty until the unit's tick in
  // the next frame.
  deliver();
  EXPECT_TRUE(inside_handler);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(unit().state, State::PLAYING);
  EXPECT_TRUE(unit().adClosedEventCalled);
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"closed after the handler"}));
  EXPECT_EQ(unit().state, State::EMPTY);
}

TEST_F(AdManagerTest, EachRequestLoadsAFreshAd) {
  for (int i = 0; i < 3; ++i) {
    // Each pass ends with the close taking effect, so the unit is EMPTY again when the next
    // request comes. Without that last frame the next request would be dropped, as the unit would
    // still be PLAYING.
    request("r" + std::to_string(i));
    ad().fire_loaded();
    w.run_frames(1);
    ad().fire_user_earned_reward();
    ad().fire_closed();
    w.run_frames(1);
  }
  EXPECT_EQ(net->ads().size(), 3u);
  for (const auto& a : net->ads()) {
    EXPECT_EQ(a->load_count(), 1);
    EXPECT_EQ(a->show_count(), 1);
  }
  EXPECT_EQ(journal, (Journal{"r0:reward", "r0:closed", "r1:reward", "r1:closed", "r2:reward",
                              "r2:closed"}));
}

// A caller that asks again from inside its failed or closed callback (a retry button, "watch
// another") gets a working request: the unit clears a one-shot callback before running it, so
// the registration made by the new request survives.
TEST_F(AdManagerTest, ARequestFromInsideACallbackIsServed) {
  manager->load_and_play_rewarded_video(
      rec("a:closed"),
      [&] {
        journal.push_back("a:failed");
        // The unit must already be EMPTY when this callback runs; were it still LOADING, the retry
        // would only replace callbacks and no second ad would be created.
        request("retry");
      },
      rec("a:reward"));
  ad().fire_failed_to_load();
  w.run_frames(1);
  ASSERT_EQ(net->ads().size(), 2u);
  EXPECT_EQ(unit().state, State::LOADING);
  ad().fire_loaded();
  w.run_frames(1);
  EXPECT_EQ(ad().show_count(), 1) << "the retry's ad plays";
  ad().fire_user_earned_reward();
  ad().fire_closed();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"a:failed", "retry:reward", "retry:closed"}));

  journal.clear();
  manager->load_and_play_rewarded_video(
      [&] {
        journal.push_back("b:closed");
        // This request is made from within the unit's frame tick, after the close has emptied the
        // unit, so it starts a load of its own.
        request("again");
      },
      rec("b:failed"), rec("b:reward"));
  ad().fire_loaded();
  w.run_frames(1);
  ad().fire_closed();
  w.run_frames(1);
  // The four ads are those of a, retry, b and again, in that order.
  ASSERT_EQ(net->ads().size(), 4u);
  ad().fire_loaded();
  w.run_frames(1);
  ad().fire_closed();
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"b:closed", "again:closed"}));
}

TEST_F(AdManagerTest, ARequestWithoutAFailedCallbackSurvivesAFailure) {
  // With no failed callback there is nothing to report, but the unit still has to return to EMPTY
  // so that later requests can load.
  manager->load_and_play_rewarded_video(rec("closed"), nullptr, rec("reward"));
  ad().fire_failed_to_load();
  w.run_frames(1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(unit().state, State::EMPTY);
}

TEST_F(AdManagerTest, EventsFromANetworkThreadReachTheCallbacksOnTheMainThread) {
  const auto main_id = std::this_thread::get_id();
  bool on_main = true;
  const auto note = [&](const char* what) {
    // `what` is copied because the parameter is gone once note returns. The rest is captured by
    // reference and lives as long as the test. `on_main` is and-ed, so one call on another thread
    // leaves it false for good.
    return [&, what] {
      on_main = on_main && std::this_thread::get_id() == main_id;
      journal.push_back(what);
    };
  };
  manager->load_and_play_rewarded_video(note("closed"), note("failed"), note("reward"));
  auto shown = net->latest();
  // Joining at once means that the event is already queued when the state is checked, so the check
  // does not depend on timing.
  std::thread([shown] { shown->fire_loaded(); }).join();
  EXPECT_EQ(unit().state, State::LOADING) << "nothing happens off the main thread";
  w.run_frames(1);
  EXPECT_EQ(unit().state, State::PLAYING);
  // All three events wait in the queue together, and one frame is enough for them: the handlers
  // run first, with the reward callback among them, then the tick reports the close.
  std::thread([shown] {
    shown->fire_opening();
    shown->fire_user_earned_reward();
    shown->fire_closed();
  }).join();
  EXPECT_TRUE(journal.empty());
  w.run_frames(1);
  EXPECT_EQ(journal, (Journal{"reward", "closed"}));
  EXPECT_TRUE(on_main);
}

TEST(AdManagerTeardown, PendingEventsOfAGoneManagerAreHarmless) {
  // Both are declared outside the rig's block: the shared pointer keeps the ad alive after its
  // network and scene, and the journal keeps a copy of entries that die with the rig.
  std::shared_ptr<TestAdNetwork::Ad> pending;
  Journal journal;
  {
    ManagerRig r;
    r.request("a");
    pending = r.net->latest();
    r.w.scene.destroy(r.manager->game_object());
    // The destruction takes effect at the end of this frame, after which the static instance
    // handle tests false. The events fired next therefore have no manager or unit to reach.
    r.w.run_frames(1);
    EXPECT_FALSE(AdManager::instance);
    pending->fire_loaded();
    pending->fire_user_earned_reward();
    r.w.run_frames(2);
    journal = r.journal;
    pending->fire_closed();  // its scene is about to go
  }
  EXPECT_TRUE(journal.empty());
  pending->fire_closed();  // after the scene has gone
}

// The whole service over the simulated network, on game time.
TEST(AdManagerSimulated, ARequestRunsToItsEnd) {
  // A fill rate of 1 fills the request and 0 refuses it. The bad id is paired with a fill rate of
  // 1, so its failure can only come from the id.
  struct Case {
    const char* name;
    float fill_rate;
    bool watch_to_end;
    const char* id;  // null: the default setting
    Journal expected;
  } cases[] = {
      {"watched to the end", 1, true, nullptr, {"reward", "closed"}},
      {"closed early", 1, false, nullptr, {"closed"}},
      {"no fill", 0, true, nullptr, {"failed"}},
      {"bad ad unit id", 1, true, "not an ad unit id", {"failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::ads::SimulatedAdNetwork::Config cfg;
    cfg.fill_rate = c.fill_rate;
    cfg.watch_to_end = c.watch_to_end;
    // Installed before the world is built, so that the manager finds this network when it
    // initialises.
    engine::ads::set_network(std::make_shared<engine::ads::SimulatedAdNetwork>(cfg));
    // Outlives the world below, because the callbacks hold a reference to it until the scene is
    // gone.
    Journal journal;
    {
      TestWorld w;
      auto& manager = w.make("AdManager").add_component<AdManager>();
      if (c.id) manager.set_rewarded_id(c.id);
      w.run_frames(1);
      const auto rec = [&](const char* what) {
        return [&journal, what] { journal.push_back(what); };
      };
      manager.load_and_play_rewarded_video(rec("closed"), rec("failed"), rec("reward"));
      // Ten seconds of game time cover the load, the ad and its close at the default delays, so
      // each case has reached its end.
      w.run_seconds(10);
      EXPECT_EQ(journal, c.expected);
      EXPECT_EQ(manager.get_rewarded_ad()->state, State::EMPTY);
      EXPECT_TRUE(w.logged("AdMob initialized"));
      EXPECT_EQ(w.logged("'not an ad unit id'"), c.id != nullptr);
    }
    engine::ads::set_network(nullptr);
  }
}
