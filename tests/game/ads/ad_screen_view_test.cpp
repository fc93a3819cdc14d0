// The simulated rewarded ad drawn over the game: shown while the ad plays, counting down to the
// reward, and closed early (without the reward) by its close button.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/ad_service.h"
#include "engine/ads/simulated_ad_network.h"
#include "engine/ui/event_system.h"
#include "game/ads/ad_screen_view.h"
#include "test_world.h"

using namespace engine::ads;

namespace {

/// A scene with a simulated network on game time, an ad screen, and one loaded ad.
struct AdScene {
  // Members are initialised in the order they are declared, so the network is installed before the
  // world exists and before the ad is created through the scene's service.
  std::shared_ptr<SimulatedAdNetwork> net = [] {
    SimulatedAdNetwork::Config c;
    c.load_delay = 0.1f;
    c.ad_duration = 3;
    c.close_delay = 0.5f;
    auto n = std::make_shared<SimulatedAdNetwork>(c);
    set_network(n);
    return n;
  }();
  std::vector<std::string> events;
  TestWorld w;
  game::AdScreenView& view = w.make("Ads").add_component<game::AdScreenView>();
  std::shared_ptr<RewardedAd> ad = w.scene.service<AdService>().create_rewarded_ad("pub/unit");

  AdScene() {
    ad->closed.subscribe([this](RewardedAd&, const AdEventArgs&) { events.push_back("closed"); });
    ad->user_earned_reward.subscribe(
        [this](RewardedAd&, const AdReward&) { events.push_back("reward"); });
    ad->load({});
    // The load takes 0.1 s of game time, so after 0.3 s the ad is loaded and not yet shown.
    w.run_seconds(0.3f);
  }
  ~AdScene() { set_network(nullptr); }
  bool shown() const { return view.overlay()->active_in_hierarchy(); }
};

}  // namespace

TEST(AdScreenView, ShowsWhileTheAdPlaysWithItsCountdown) {
  AdScene s;
  ASSERT_TRUE(s.ad->is_loaded());
  EXPECT_FALSE(s.shown());
  s.ad->show();
  s.w.run_frames(3);
  EXPECT_TRUE(s.shown());
  EXPECT_EQ(s.view.countdown()->text, "Reward in 3");
  s.w.run_seconds(1.5f);
  // About 1.5 s of the 3 s remain, and the countdown rounds up, so it reads 2. The next 1.6 s go
  // past the full duration and earn the reward.
  EXPECT_EQ(s.view.countdown()->text, "Reward in 2");
  s.w.run_seconds(1.6f);
  EXPECT_EQ(s.view.countdown()->text, "Reward earned!");
  s.w.run_seconds(1);
  EXPECT_FALSE(s.shown()) << "gone once the ad closed";
  EXPECT_EQ(s.events, (std::vector<std::string>{"reward", "closed"}));
}

TEST(AdScreenView, TheCloseButtonEndsTheAdEarlyWithoutTheReward) {
  AdScene s;
  s.ad->show();
  s.w.run_seconds(1);
  ASSERT_TRUE(s.shown());
  // One second into a three-second ad the reward is still unearned, so the close is the sole
  // event. The tap goes through the event system by object path, so renaming an object on that
  // path breaks this test.
  ASSERT_TRUE(s.w.scene.service<engine::EventSystem>().tap("Ads/Ad_Canvas/Ad_Screen/Ad_Close"));
  s.w.run_frames(3);
  EXPECT_FALSE(s.shown());
  EXPECT_EQ(s.events, std::vector<std::string>{"closed"});
}

TEST(AdScreenView, TheCountdownCountsWholeSecondsUp) {
  struct Case {
    float elapsed;
    bool earned;
    const char* text;
  };
  // The text shows the remaining time rounded up: 0.2 s of 5 leaves 4.8 and reads 5, while 4.99 s
  // leaves 0.01 and reads 1. At exactly 5 s it reads 0 until reward_earned is set, since the flag
  // and not the clock decides the final text.
  const Case cases[] = {{0, false, "Reward in 5"},    {0.2f, false, "Reward in 5"},
                        {1.0f, false, "Reward in 4"}, {4.99f, false, "Reward in 1"},
                        {5, false, "Reward in 0"},    {5, true, "Reward earned!"}};
  for (const Case& c : cases) {
    AdScreenState st;
    st.elapsed = c.elapsed;
    st.duration = 5;
    st.reward_earned = c.earned;
    EXPECT_EQ(game::AdScreenView::countdown_text(st), c.text) << c.elapsed;
  }
}
