// The simulated network: its timing, fill rate and viewer, on game time and on real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/ad_service.h"
#include "engine/ads/simulated_ad_network.h"
#include "engine/core/random.h"
#include "test_world.h"

using namespace engine;
using namespace engine::ads;
using Clock = SimulatedAdNetwork::Clock;

namespace {

/// One handled event and the game time of the frame that handled it.
struct Seen {
  std::string event;
  float time;
};

/// A scene with a simulated network installed and one ad whose events are journaled.
class SimulatedNetwork : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the network is uninstalled while the scene still
  // exists and the next test starts without one.
  ~SimulatedNetwork() override { set_network(nullptr); }

  // Builds a fresh network each time, so a second call in the same test starts again from the
  // configured seed. The fixture keeps its own pointer because tests drive the network directly,
  // for example to close an ad or attach a screen.
  void install(const SimulatedAdNetwork::Config& config) {
    net = std::make_shared<SimulatedAdNetwork>(config);
    set_network(net);
  }

  // All ads made here write to one journal, which does not say which ad an event came from: two
  // ads that load give "loaded" twice. The handlers capture the fixture, so they must not run
  // after it is gone.
  std::shared_ptr<RewardedAd> make_ad(const std::string& id = "publisher/unit") {
    auto ad = w.scene.service<AdService>().create_rewarded_ad(id);
    // The time is read inside the handler, so it is the time of the frame that delivered the
    // event, not the moment the network's timer ran out. Timing checks have to allow for that
    // wait.
    auto add = [this](std::string e) { seen.push_back({std::move(e), w.scene.time().time()}); };
    ad->loaded.subscribe([add](RewardedAd&, const AdEventArgs&) { add("loaded"); });
    ad->failed_to_load.subscribe([add](RewardedAd&, const AdError& e) {
      add(e.code == AdErrorCode::NO_FILL           ? "no fill"
          : e.code == AdErrorCode::INVALID_REQUEST ? "invalid"
                                                   : "error");
    });
    ad->opening.subscribe([add](RewardedAd&, const AdEventArgs&) { add("opening"); });
    ad->closed.subscribe([add](RewardedAd&, const AdEventArgs&) { add("closed"); });
    ad->user_earned_reward.subscribe([add](RewardedAd&, const AdReward&) { add("reward"); });
    return ad;
  }

  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.event);
    return out;
  }

  /// Game time at which `event` was first handled, or -1.
  float time_of(const std::string& event) const {
    // Finds the first match only; a test that reuses an ad must clear the journal before timing it
    // again. Game time does not go below zero, so a negative result can stand for "not yet", as
    // the real-time loop below uses it.
    for (const auto& s : seen)
      if (s.event == event) return s.time;
    return -1;
  }

  std::shared_ptr<SimulatedAdNetwork> net;
  TestWorld w;  // after net: the scene goes first
  std::vector<Seen> seen;
};

constexpr float kFrame = TestWorld::kFrame;

}  // namespace

// Runs each case in a world of its own and shows the ad from inside its loaded handler, so the
// whole chain follows from a single load call.
TEST(SimulatedAdNetworkGameTime, LoadsAndShows) {
  struct Case {
    const char* name;
    // Only the extremes 1 and 0 are used here, which makes the outcome certain whatever the random
    // draw gives.
    float fill_rate;
    bool watch_to_end;
    const char* id;
    std::vector<std::string> expected;
  } cases[] = {
      {"watched to the end", 1, true, "publisher/unit", {"loaded", "opening", "reward", "closed"}},
      {"closed early", 1, false, "publisher/unit", {"loaded", "opening", "closed"}},
      {"no fill", 0, true, "publisher/unit", {"no fill"}},
      {"bad ad unit id", 1, true, "no slash here", {"invalid"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedAdNetwork::Config cfg;
    cfg.load_delay = 0.5f;
    cfg.fill_rate = c.fill_rate;
    cfg.watch_to_end = c.watch_to_end;
    // The longest case needs 0.5 s to load, 2.0 s to play and 0.25 s to close, 2.75 s in all plus
    // a few frames, which fits well within the 5 s that are run.
    cfg.ad_duration = 2.0f;
    cfg.close_delay = 0.25f;
    cfg.skip_after = 1.0f;
    // Declared before the world for the same reason as in the fixture: the scene is destroyed
    // first, while its network still exists.
    auto net = std::make_shared<SimulatedAdNetwork>(cfg);
    set_network(net);
    TestWorld w;
    std::vector<std::string> seen;
    auto ad = w.scene.service<AdService>().create_rewarded_ad(c.id);
    ad->loaded.subscribe([&](RewardedAd& a, const AdEventArgs&) {
      seen.push_back("loaded");
      // The ad must already count as loaded when its handler runs, otherwise this call would be
      // refused and "opening" would be missing.
      a.show();
    });
    ad->failed_to_load.subscribe([&](RewardedAd&, const AdError& e) {
      seen.push_back(e.code == AdErrorCode::NO_FILL           ? "no fill"
                     : e.code == AdErrorCode::INVALID_REQUEST ? "invalid"
                                                              : "error");
    });
    ad->opening.subscribe([&](RewardedAd&, const AdEventArgs&) { seen.push_back("opening"); });
    ad->closed.subscribe([&](RewardedAd&, const AdEventArgs&) { seen.push_back("closed"); });
    ad->user_earned_reward.subscribe(
        [&](RewardedAd&, const AdReward&) { seen.push_back("reward"); });
    ad->load(AdRequest::default_request());
    w.run_seconds(5);
    EXPECT_EQ(seen, c.expected);
    // Holds for the failed loads too, where nothing was ever shown.
    EXPECT_FALSE(net->is_showing());
  }
  // The last case's network is still installed after the loop, and this test has no fixture to
  // remove it.
  set_network(nullptr);
}

TEST_F(SimulatedNetwork, TimingFollowsTheConfiguration) {
  SimulatedAdNetwork::Config cfg;
  cfg.load_delay = 0.5f;
  cfg.ad_duration = 2.0f;
  cfg.close_delay = 0.25f;
  install(cfg);
  auto ad = make_ad();
  w.run_frames(1);
  // Taken between frames, right before the request, so the differences below measure the delay as
  // the game sees it.
  const float t0 = w.scene.time().time();
  ad->load(AdRequest::default_request());
  EXPECT_FALSE(ad->is_loaded());
  w.run_seconds(1);
  EXPECT_TRUE(ad->is_loaded());
  // Handled in the frame after the timer ran out, at most two frames late.
  EXPECT_GE(time_of("loaded") - t0, 0.5f - 1e-4f);
  // The small constant absorbs float rounding; the real allowance is the two frames between the
  // timer running out and the handler being called.
  EXPECT_LE(time_of("loaded") - t0, 0.5f + 2 * kFrame + 1e-4f);

  const float t1 = w.scene.time().time();
  ad->show();
  // The show takes effect within the call: the loaded ad is used up and the network is busy before
  // any frame runs. Only the "opening" event waits for the next frame.
  EXPECT_FALSE(ad->is_loaded());
  EXPECT_TRUE(net->is_showing());
  w.run_seconds(3);
  EXPECT_EQ(events(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
  EXPECT_LE(time_of("opening") - t1, kFrame + 1e-4f);
  EXPECT_NEAR(time_of("reward") - t1, 2.0f, 2 * kFrame + 1e-4f);
  // The close delay is added to the ad's duration, so the ad closes 2.0 + 0.25 = 2.25 s after the
  // show.
  EXPECT_NEAR(time_of("closed") - t1, 2.25f, 2 * kFrame + 1e-4f);
}

TEST_F(SimulatedNetwork, ShowNeedsALoadedAdAndOnlyOneShowsAtATime) {
  install({});
  auto a = make_ad();
  a->show();  // not loaded
  w.run_seconds(1);
  // A show without a loaded ad raises no event at all, not even a failure.
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(net->is_showing());

  auto b = make_ad();
  a->load(AdRequest::default_request());
  b->load(AdRequest::default_request());
  w.run_seconds(1.5f);
  ASSERT_TRUE(a->is_loaded() && b->is_loaded());
  a->show();
  b->show();  // refused while a is on screen
  // The refused show does not use up b's ad, so b could still be shown later.
  EXPECT_TRUE(b->is_loaded());
  // Long enough for a to finish. The single "opening" and "closed" below prove that b's refused
  // show was not queued to run afterwards.
  w.run_seconds(7);
  EXPECT_EQ(events(),
            (std::vector<std::string>{"loaded", "loaded", "opening", "reward", "closed"}));
}

TEST_F(SimulatedNetwork, TheViewerCanCloseTheAdFromTheScreen) {
  SimulatedAdNetwork::Config cfg;
  cfg.load_delay = 0;
  cfg.ad_duration = 2;
  cfg.close_delay = 10;  // the viewer would sit on the end card for a long time
  install(cfg);
  auto ad = make_ad();
  ad->load(AdRequest::default_request());
  // Even with no load delay the event arrives through a frame, so a few frames must pass before
  // the ad can be shown.
  w.run_frames(3);
  ad->show();
  w.run_seconds(1);
  net->close_showing_ad();  // before the end: no reward
  // Six seconds after the show, the 2 s mark where the reward would have fallen is well past; a
  // reward timer left running would show up in the journal.
  w.run_seconds(5);
  EXPECT_EQ(events(), (std::vector<std::string>{"loaded", "opening", "closed"}));

  seen.clear();
  ad->load(AdRequest::default_request());
  w.run_frames(3);
  ad->show();
  // Half a second past the ad's end but far short of 2 + 10 = 12 s, when it would close by itself,
  // so the close seen below comes from the call.
  w.run_seconds(2.5f);
  net->close_showing_ad();  // after the end: the reward was earned
  net->close_showing_ad();  // nothing showing any more
  // Runs past the 12 s mark, so a second "closed" from a leftover timer or from the repeated call
  // would be caught.
  w.run_seconds(12);
  EXPECT_EQ(events(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

TEST_F(SimulatedNetwork, TheAdScreenIsDrawnWhileAnAdShows) {
  // Keeps a copy of every state drawn, so the first and last frames can be compared after the ad
  // has gone.
  struct Screen : AdScreen {
    std::vector<AdScreenState> frames;
    void draw(const AdScreenState& s) override { frames.push_back(s); }
  } screen;
  SimulatedAdNetwork::Config cfg;
  cfg.load_delay = 0;
  cfg.ad_duration = 1;
  cfg.close_delay = 0.5f;
  install(cfg);
  net->set_screen(&screen);
  auto ad = make_ad("publisher/screen");
  ad->load(AdRequest::default_request());
  w.run_frames(3);
  EXPECT_TRUE(screen.frames.empty());
  ad->show();
  // The ad is over after 1 + 0.5 = 1.5 s, so the last recorded frame is the last one drawn for it.
  w.run_seconds(2);
  ASSERT_FALSE(screen.frames.empty());
  EXPECT_EQ(screen.frames.front().ad_unit_id, "publisher/screen");
  EXPECT_FLOAT_EQ(screen.frames.front().duration, 1);
  EXPECT_FALSE(screen.frames.front().reward_earned);
  EXPECT_TRUE(screen.frames.back().reward_earned);
  EXPECT_GT(screen.frames.back().elapsed, screen.frames.front().elapsed);
  const auto drawn = screen.frames.size();
  w.run_seconds(1);
  EXPECT_EQ(screen.frames.size(), drawn) << "nothing is drawn once the ad has closed";
  // The screen is a local and is destroyed before the fixture's network, which must not keep
  // pointing at it.
  net->set_screen(nullptr);
}

TEST_F(SimulatedNetwork, FillDrawsAreSeededAndLeaveTheGameRandomSourceAlone) {
  SimulatedAdNetwork::Config cfg;
  cfg.load_delay = 0;
  cfg.fill_rate = 0.5f;
  cfg.seed = 7;
  // Each run installs a new network with the same seed, so both runs should make the same hundred
  // draws and journal the same events in the same order.
  const auto run = [&] {
    install(cfg);
    seen.clear();
    engine::random().set_seed(3);
    for (int i = 0; i < 100; ++i) make_ad()->load(AdRequest::default_request());
    // The first game draw after the hundred loads must equal the first draw after a fresh seeding
    // with 3. They match only if the load calls took nothing from the game's source.
    const std::uint32_t next_game_draw = engine::random().next_u32();
    engine::random().set_seed(3);
    EXPECT_EQ(next_game_draw, engine::random().next_u32());
    w.run_frames(3);
    return events();
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first, second);
  ASSERT_EQ(first.size(), 100u);
  const auto filled = std::count(first.begin(), first.end(), "loaded");
  EXPECT_GT(filled, 25);
  // The expected count is 50 with a standard deviation of 5, so these bounds are five deviations
  // wide and reject only a badly skewed fill rate.
  EXPECT_LT(filled, 75);
}

TEST_F(SimulatedNetwork, ABadAdUnitIdIsReportedOnce) {
  install({});
  make_ad("has spaces/unit")->load(AdRequest::default_request());
  make_ad("has spaces/unit")->load(AdRequest::default_request());
  w.run_frames(3);
  // Each ad hears about its own failure, although the log mentions the shared id only once.
  EXPECT_EQ(events(), (std::vector<std::string>{"invalid", "invalid"}));
  int lines = 0;
  for (const auto& l : w.log_lines())
    if (l.find("'has spaces/unit'") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

// An accepted id has two non-empty parts around exactly one slash, and the accepted samples use
// letters, digits, dots, dashes and underscores.
TEST(SimulatedAdNetworkIds, AcceptedForm) {
  for (const char* ok : {"publisher/unit", "rr-pub_1.a/rewarded-0001", "a/b"})
    EXPECT_TRUE(SimulatedAdNetwork::is_valid_ad_unit_id(ok)) << ok;
  // A part of 65 characters is refused; the cases here do not pin down the exact limit.
  const std::string long_part(65, 'a');
  for (const std::string& bad :
       std::vector<std::string>{"", "/", "publisher", "publisher/", "/unit", "a/b/c",
                                "pub lisher/unit", "pub/un;it", long_part + "/unit"})
    EXPECT_FALSE(SimulatedAdNetwork::is_valid_ad_unit_id(bad)) << bad;
}

TEST_F(SimulatedNetwork, InitialisationCompletesAfterItsDelayAndAtOnceLater) {
  SimulatedAdNetwork::Config cfg;
  cfg.initialize_delay = 0.5f;
  install(cfg);
  int done = 0;
  w.scene.service<AdService>().initialize([&] { ++done; });
  w.run_seconds(0.4f);
  EXPECT_EQ(done, 0);
  // 0.4 + 0.2 = 0.6 s have now passed, beyond the 0.5 s delay.
  w.run_seconds(0.2f);
  EXPECT_EQ(done, 1);
  w.scene.service<AdService>().initialize([&] { ++done; });
  // Once initialised there is no further delay, but the callback still waits for the next frame
  // instead of running inside the call.
  EXPECT_EQ(done, 1);
  w.run_frames(1);
  EXPECT_EQ(done, 2);
}

TEST_F(SimulatedNetwork, TimersOfAGoneSceneAreDropped) {
  install({});
  int handled = 0;
  {
    TestWorld gone;
    auto ad = gone.scene.service<AdService>().create_rewarded_ad("publisher/unit");
    ad->loaded.subscribe([&](RewardedAd&, const AdEventArgs&) { ++handled; });
    ad->load(AdRequest::default_request());
    // Too few frames for the default load delay, so the timer is still pending in the network when
    // the scene is destroyed.
    gone.run_frames(2);
  }
  auto ad = make_ad();
  ad->load(AdRequest::default_request());
  w.run_seconds(2);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"loaded"}));
}

TEST_F(SimulatedNetwork, OnRealTimeAWorkerThreadRaisesTheEventsAndTheMainThreadHandlesThem) {
  SimulatedAdNetwork::Config cfg;
  cfg.clock = Clock::REAL;
  cfg.initialize_delay = 0.01f;
  cfg.load_delay = 0.01f;
  cfg.ad_duration = 0.02f;
  cfg.close_delay = 0.01f;
  install(cfg);
  const auto main_id = std::this_thread::get_id();
  bool on_main = true;
  auto ad = make_ad();
  ad->loaded.subscribe([&](RewardedAd& a, const AdEventArgs&) { a.show(); });
  // These three events share one argument type and can go through one loop; the reward event has
  // another and is only journaled.
  for (auto* e : {&ad->loaded, &ad->opening, &ad->closed})
    e->subscribe([&](RewardedAd&, const AdEventArgs&) {
      // Once false it stays false, so a single handler on the wrong thread fails the test.
      on_main = on_main && std::this_thread::get_id() == main_id;
    });
  bool initialised = false;
  w.scene.service<AdService>().initialize([&] { initialised = true; });
  ad->load(AdRequest::default_request());

  // Frames keep coming until the ad has closed; the deadline only guards against a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (time_of("closed") < 0 && std::chrono::steady_clock::now() < deadline) {
    w.run_frames(1);
    // The network runs on real time here, so the loop has to let real time pass between frames for
    // the worker to reach its deadlines.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(events(), (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
  EXPECT_TRUE(on_main);
  EXPECT_TRUE(initialised);
}

TEST_F(SimulatedNetwork, OnRealTimePendingEventsDieQuietlyWithTheSceneOrTheNetwork) {
  SimulatedAdNetwork::Config cfg;
  cfg.clock = Clock::REAL;
  cfg.load_delay = 0.005f;
  install(cfg);
  std::shared_ptr<RewardedAd> kept;
  {
    TestWorld gone;
    for (int i = 0; i < 20; ++i) {
      // Each pass replaces the last ad, so one ad of the twenty outlives its scene. It has no
      // subscribers: the test asks only that its events do no harm.
      kept = gone.scene.service<AdService>().create_rewarded_ad("publisher/unit");
      kept->load(AdRequest::default_request());
    }
  }  // the scene goes while the worker is about to raise the loads
  // Four times the 5 ms load delay, which gives the worker time to raise events for the scene that
  // has gone.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kept->load(AdRequest::default_request());  // into a closed channel
  // Far longer than the rest of the test, so the next load is certain to be pending when the
  // network is destroyed.
  cfg.load_delay = 5;
  net->set_config(cfg);
  make_ad()->load(AdRequest::default_request());
  set_network(nullptr);
  net.reset();                               // joins the worker with a timer pending
  kept->load(AdRequest::default_request());  // the network is gone: nothing happens
  w.run_frames(2);
  // Only the ad made by make_ad is journaled, and its load was dropped together with the network.
  EXPECT_TRUE(seen.empty());
}
