#pragma once

#include <memory>
#include <string>

#include "engine/ads/rewarded_ad.h"
#include "engine/core/callbacks.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Holds one rewarded ad and runs its load-and-play machine: EMPTY → LOADING → LOADED → PLAYING →
/// EMPTY. Ads are loaded on demand; each load creates a fresh network ad. The network's events are
/// handled on the main thread; the closed event only raises a flag that the next frame tick turns
/// into the state change and the closed callback.
class AdUnit : public engine::Behaviour {
 public:
  /// The unit's state.
  enum class AdStateEnum { EMPTY = 0, LOADING = 1, LOADED = 2, PLAYING = 3 };

  /// The unit's state.
  AdStateEnum state = AdStateEnum::EMPTY;
  /// The network ad of the latest load; the previous one is only dropped.
  std::shared_ptr<engine::ads::RewardedAd> rewarded_ad;
  /// The ad-unit identifier passed to the network.
  std::string adId = "";
  /// Runs once when a shown ad has been closed.
  engine::OneShot<> ad_callback;
  /// Runs once when the current load completes, whether it succeeded or failed.
  engine::OneShot<> ad_loaded_callback;
  /// Runs once when the user has earned the reward.
  engine::OneShot<> ad_reward_callback;
  /// Whether a new load (without callback) starts after an ad has been closed.
  bool reloadOnClosed = false;
  /// Set by the closed event; consumed by the unit's next frame tick.
  bool adClosedEventCalled = false;

  /// Registers `callback` as the load-completion callback and, when the unit is EMPTY, starts
  /// loading a new ad.
  void loadAd(engine::Callback callback);
  /// Registers the closed and reward callbacks and, when an ad is loaded, shows it. Returns
  /// whether the ad is being shown.
  bool playAd(engine::Callback callback, engine::Callback callback_reward);
  /// Shows the loaded ad, or else starts a load without callback; returns whether it is shown.
  bool playOrLoad(engine::Callback callback);
  /// Network handler: the user has earned the reward (in any state).
  void HandleUserEarnedReward(engine::ads::RewardedAd& sender, const engine::ads::AdReward& args);

  /// Turns a closed event of the last frame into its effects.
  void update() override;

 private:
  void setState(AdStateEnum newState);
  void invoke_callback() { ad_callback.fire(); }
  void invoke_loaded_callback() { ad_loaded_callback.fire(); }
  void invoke_reward_callback() { ad_reward_callback.fire(); }

  void onAdLoaded(engine::ads::RewardedAd& sender, const engine::ads::AdEventArgs& e);
  void onAdFailedToLoad(engine::ads::RewardedAd& sender, const engine::ads::AdError& e);
  void onAdOpening(engine::ads::RewardedAd& sender, const engine::ads::AdEventArgs& e);
  void onAdClosed(engine::ads::RewardedAd& sender, const engine::ads::AdEventArgs& e);
  void onAdClosedDelayed();
};

}  // namespace game
