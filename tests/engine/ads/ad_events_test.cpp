// How ad events reach the game: through the scene's main-thread queue, in the event step of the
// next frame tick, whichever thread raised them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/ad_service.h"
#include "engine/ads/simulated_ad_network.h"
#include "engine/ads/test_ad_network.h"
#include "test_world.h"

using namespace engine;
using namespace engine::ads;

namespace {

/// Installs a test network for one test and puts the default back afterwards.
class AdEvents : public ::testing::Test {
 protected:
  // Although net is declared at the end of the class, it is initialised before this body runs, so
  // a live network is installed. It has to be in place before a test creates its first ad, because
  // make_ad relies on getting the test network's own ad type.
  AdEvents() { set_network(net); }
  ~AdEvents() override { set_network(nullptr); }

  std::shared_ptr<TestAdNetwork::Ad> make_ad(TestWorld& w, const std::string& id = "pub/unit") {
    // The cast is unchecked and holds only while a TestAdNetwork is installed. The ad comes from
    // the service of the given world, so its events are queued in that world and handled when that
    // world runs a frame.
    auto ad = std::static_pointer_cast<TestAdNetwork::Ad>(
        w.scene.service<AdService>().create_rewarded_ad(id));
    return ad;
  }

  /// Subscribes to all five events, journaling "<event>" for each call.
  static void journal_all(RewardedAd& ad, std::vector<std::string>& j) {
    // The handlers keep a reference to the journal, so the caller's vector must outlive the last
    // frame in which an event can arrive. Failures and rewards add their detail, for example
    // "failed:none" or "reward:coins".
    ad.loaded.subscribe([&j](RewardedAd&, const AdEventArgs&) { j.push_back("loaded"); });
    ad.failed_to_load.subscribe(
        [&j](RewardedAd&, const AdError& e) { j.push_back("failed:" + e.message); });
    ad.opening.subscribe([&j](RewardedAd&, const AdEventArgs&) { j.push_back("opening"); });
    ad.closed.subscribe([&j](RewardedAd&, const AdEventArgs&) { j.push_back("closed"); });
    ad.user_earned_reward.subscribe(
        [&j](RewardedAd&, const AdReward& r) { j.push_back("reward:" + r.type); });
  }

  std::shared_ptr<TestAdNetwork> net = std::make_shared<TestAdNetwork>();
};

/// Journals its update, to show where in the frame the events were handled.
class UpdateProbe : public Behaviour {
 public:
  // Must be set before the first frame, since update() uses it without a check.
  std::vector<std::string>* journal = nullptr;
  void update() override { journal->push_back("update"); }
};

}  // namespace

TEST_F(AdEvents, EventsFiredOnTheMainThreadWaitForTheEventStep) {
  TestWorld w;
  std::vector<std::string> j;
  w.make("Probe").add_component<UpdateProbe>().journal = &j;
  w.run_frames(1);
  // Drops the "update" written by the first frame, so that the journal shows only what follows the
  // fire calls. The five events must then come out in the order fired, with "update" last, which
  // places the event step before the behaviours' update.
  j.clear();
  auto ad = make_ad(w);
  journal_all(*ad, j);

  ad->fire_loaded();
  ad->fire_failed_to_load({AdErrorCode::NO_FILL, "none"});
  ad->fire_opening();
  ad->fire_user_earned_reward({"coins", 100});
  ad->fire_closed();
  EXPECT_TRUE(j.empty()) << "no handler runs inside the fire call";
  w.run_frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"loaded", "failed:none", "opening", "reward:coins",
                                         "closed", "update"}));
}

TEST_F(AdEvents, EventsFromOtherThreadsAreHandledOnTheMainThreadInOrder) {
  TestWorld w;
  auto ad = make_ad(w);
  const auto main_id = std::this_thread::get_id();
  // Needs no lock, although four threads fire the events: the handler that fills it runs only in
  // the frame tick on the main thread, after the threads have been joined.
  std::vector<int> seen;
  bool all_on_main = true;
  ad->user_earned_reward.subscribe([&](RewardedAd&, const AdReward& r) {
    all_on_main = all_on_main && std::this_thread::get_id() == main_id;
    seen.push_back(static_cast<int>(r.amount));
  });

  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([ad, t] {
      // The amount encodes the thread and its position: thread 2's event 17 carries 2017, which is
      // split again below into 2017 / 1000 = 2 and 2017 % 1000 = 17. This works as long as kEach
      // stays at 1000 or less.
      for (int i = 0; i < kEach; ++i)
        ad->fire_user_earned_reward({"n", static_cast<double>(t * 1000 + i)});
    });
  for (auto& t : threads) t.join();
  EXPECT_TRUE(seen.empty());
  // With the threads joined, 4 * 200 = 800 events must be waiting, none lost and none handled
  // early. A single frame then has to deliver the whole batch.
  EXPECT_EQ(w.scene.main_thread_queue().size(), static_cast<std::size_t>(kThreads * kEach));

  w.run_frames(1);
  EXPECT_TRUE(all_on_main);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
  // Starting at -1 makes 0 the first expected position of each thread. Only the order within a
  // thread is checked, as events of different threads may interleave in any way.
  std::vector<int> last(kThreads, -1);
  for (int v : seen) {
    const int t = v / 1000, i = v % 1000;
    EXPECT_EQ(i, last[t] + 1) << "events of one thread keep their order";
    last[t] = i;
  }
}

TEST_F(AdEvents, HandlersCanBeRemovedAndAddedWhileAnEventIsRaised) {
  TestWorld w;
  auto ad = make_ad(w);
  std::vector<std::string> j;
  const int first =
      ad->closed.subscribe([&](RewardedAd&, const AdEventArgs&) { j.push_back("first"); });
  ad->closed.subscribe([&](RewardedAd& sender, const AdEventArgs&) {
    j.push_back("second");
    // A handler added while the event is being raised must wait for the next raise. The first
    // raise gives only "second"; the next gives "second" and one "late", while the "late" added
    // during that second raise stays silent.
    sender.closed.subscribe([&](RewardedAd&, const AdEventArgs&) { j.push_back("late"); });
  });
  ad->closed.unsubscribe(first);
  ad->fire_closed();
  w.run_frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"second"}));
  ad->fire_closed();
  w.run_frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"second", "second", "late"}));
}

TEST_F(AdEvents, TheSenderIsTheAdThatRaisedTheEvent) {
  TestWorld w;
  auto a = make_ad(w, "pub/a");
  auto b = make_ad(w, "pub/b");
  std::vector<std::string> j;
  for (auto* ad : {a.get(), b.get()})
    ad->loaded.subscribe(
        [&](RewardedAd& sender, const AdEventArgs&) { j.push_back(sender.ad_unit_id()); });
  // Fired in the opposite order to creation, so the journal shows that delivery follows the fire
  // calls and that each handler receives its own ad.
  b->fire_loaded();
  a->fire_loaded();
  w.run_frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"pub/b", "pub/a"}));
}

TEST_F(AdEvents, AQueuedEventKeepsADroppedAdAlive) {
  TestWorld w;
  auto ad = make_ad(w);
  std::vector<std::string> j;
  journal_all(*ad, j);
  std::weak_ptr<TestAdNetwork::Ad> weak = ad;
  ad->fire_user_earned_reward();
  ad.reset();
  // The fixture's pointer and the installed network must both be replaced, because the old network
  // keeps hold of the ads it created. After that the queued event is the ad's last owner, and
  // handling it in the next frame releases the ad.
  net = std::make_shared<TestAdNetwork>();  // the network lets go of it too
  set_network(net);
  EXPECT_FALSE(weak.expired());
  w.run_frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"reward:reward"}));
  EXPECT_TRUE(weak.expired());
}

TEST_F(AdEvents, EventsOfAGoneSceneAreDropped) {
  // The ad and the channel are declared outside the block so that they outlive the world. Events
  // fired afterwards, from another thread or from this one, meet a closed channel and must not
  // turn up in the next world either.
  std::shared_ptr<TestAdNetwork::Ad> ad;
  std::shared_ptr<AdEventChannel> channel;
  int handled = 0;
  {
    TestWorld w;
    ad = make_ad(w);
    channel = w.scene.service<AdService>().channel();
    ad->loaded.subscribe([&](RewardedAd&, const AdEventArgs&) { ++handled; });
    ad->fire_loaded();  // queued in a scene that goes before handling it
    EXPECT_TRUE(channel->is_open());
  }
  EXPECT_FALSE(channel->is_open());
  std::thread late([ad] { ad->fire_loaded(); });
  late.join();
  ad->fire_closed();
  TestWorld next;
  next.run_frames(2);
  EXPECT_EQ(handled, 0);
}

TEST_F(AdEvents, AClosedChannelRefusesWork) {
  MainThreadQueue queue;
  AdEventChannel channel(queue);
  int ran = 0;
  EXPECT_TRUE(channel.post([&] { ++ran; }));
  channel.close();
  EXPECT_FALSE(channel.post([&] { ++ran; }));
  // Closing refuses new work but does not take back what was already queued: the first closure
  // still runs here, so the count ends at 1.
  queue.drain();
  EXPECT_EQ(ran, 1);
}

TEST_F(AdEvents, TestNetworkCountsAndCompletesInitialisationOnRequest) {
  TestWorld w;
  int completed = 0;
  w.scene.service<AdService>().initialize([&] { ++completed; });
  EXPECT_EQ(net->initialize_count(), 1);
  w.run_frames(2);
  EXPECT_EQ(completed, 0);
  // Completion is queued like any other ad event, so the callback waits for the next frame. It is
  // used up by that one call, which is why a second completion changes nothing.
  net->complete_initialization();
  EXPECT_EQ(completed, 0);
  w.run_frames(1);
  EXPECT_EQ(completed, 1);
  net->complete_initialization();  // nothing pending any more
  w.run_frames(1);
  EXPECT_EQ(completed, 1);

  auto ad = make_ad(w, "pub/x");
  EXPECT_EQ(net->latest(), ad);
  EXPECT_EQ(ad->ad_unit_id(), "pub/x");
  EXPECT_FALSE(ad->is_loaded());
  ad->load(AdRequest::default_request());
  ad->fire_loaded();
  // The loaded state changes inside the fire call itself, without a frame in between; only the
  // handlers wait for the queue. Showing the ad uses it up, so it has to be loaded again before
  // another show.
  EXPECT_TRUE(ad->is_loaded());
  ad->show();
  EXPECT_FALSE(ad->is_loaded());
  EXPECT_EQ(ad->load_count(), 1);
  EXPECT_EQ(ad->show_count(), 1);
  EXPECT_TRUE(ad->last_request().keywords.empty());
}

// Runs without the fixture, so it has to put the default network back itself at the end. Passing
// null selects the simulated network.
TEST(AdNetworkChoice, DefaultIsTheSimulatedNetworkAndSetNetworkReplacesIt) {
  set_network(nullptr);
  EXPECT_NE(dynamic_cast<SimulatedAdNetwork*>(&network()), nullptr);
  auto test = std::make_shared<TestAdNetwork>();
  set_network(test);
  EXPECT_EQ(&network(), test.get());
  {
    TestWorld w;
    w.scene.service<AdService>().create_rewarded_ad("pub/unit");
    // The returned ad was discarded, so the count of 1 also shows that the network itself keeps
    // the ads it creates.
    EXPECT_EQ(test->ads().size(), 1u);
  }
  set_network(nullptr);
  EXPECT_NE(dynamic_cast<SimulatedAdNetwork*>(&network()), nullptr);
}
