#pragma once

#include <string>

#include "engine/core/callbacks.h"
#include "engine/scene/behaviour.h"
#include "game/ads/ad_unit.h"

namespace game {

/// The rewarded-ad service of the app: plays a rewarded video on request and reports its outcome
/// through the closed, failed and reward callbacks. One per app; its ad unit lives on the same
/// scene object.
class AdManager : public engine::Behaviour {
 public:
  /// The rewarded ad-unit identifier used until content or the app sets another; the simulated
  /// network accepts it.
  static constexpr const char* kDefaultRewardedId = "round-rush-placeholder/rewarded-video";

  /// The one manager, published on creation.
  static inline engine::Ref<AdManager> instance;

  /// Publishes the manager and initialises it.
  void awake() override;
  /// Starts the network's initialisation and adds and configures the rewarded ad unit.
  void Init();
  /// Loads a rewarded ad and plays it as soon as it has loaded. The callbacks replace those of
  /// any earlier request; either `cb_failed` runs alone, or `cb_closed` once (with `cb_reward`
  /// before it when the reward was earned in time).
  void load_and_play_rewarded_video(engine::Callback cb_closed, engine::Callback cb_failed,
                                    engine::Callback cb_reward);

  /// The ad-unit identifier of the rewarded ad (a setting).
  const std::string& get_rewarded_id() const { return rewarded_id; }
  /// Sets the ad-unit identifier; the unit's next load uses it.
  void set_rewarded_id(std::string id);
  /// The unit that loads and plays the rewarded ads (null before Init).
  AdUnit* get_rewarded_ad() const { return rewarded_ad.get(); }

 private:
  void play_rewarded_ad();

  engine::Callback ad_callback;   // cb_closed of the current request
  engine::Callback ad_callback2;  // cb_failed
  engine::Callback ad_callback3;  // cb_reward
  std::string rewarded_id = kDefaultRewardedId;
  engine::Ref<AdUnit> rewarded_ad;
};

}  // namespace game
