#pragma once
// A rewarded video ad of one ad unit, as an ad network hands it out.

#include <memory>
#include <string>

#include "engine/ads/ad_event.h"
#include "engine/ads/ad_event_channel.h"
#include "engine/ads/ad_request.h"

namespace engine::ads {

/// One rewarded ad: load it with a request, ask whether it is loaded, show it, and hear about it
/// through five events. Networks derive from it; each load of the game creates a fresh one.
/// The operations are called on the main thread; the events are handled there too, in the event
/// step of a frame tick, whichever thread the network raised them on.
class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  /// An ad for `ad_unit_id` whose events travel through `channel`.
  RewardedAd(std::string ad_unit_id, std::shared_ptr<AdEventChannel> channel);
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;
  virtual ~RewardedAd();

  /// The ad-unit identifier it was created for.
  const std::string& ad_unit_id() const { return ad_unit_id_; }

  /// Asks the network for an ad; `loaded` or `failed_to_load` follows.
  virtual void load(const AdRequest& request) = 0;
  /// Whether an ad has been loaded and not yet shown.
  virtual bool is_loaded() const = 0;
  /// Shows the loaded ad full screen; `opening`, then `user_earned_reward` and `closed` follow.
  virtual void show() = 0;

  AdEvent<AdEventArgs> loaded;           ///< an ad is ready to show
  AdEvent<AdError> failed_to_load;       ///< the load ended without an ad
  AdEvent<AdEventArgs> opening;          ///< the ad went full screen
  AdEvent<AdEventArgs> closed;           ///< the viewer closed the ad
  AdEvent<AdReward> user_earned_reward;  ///< the viewer watched long enough for the reward

 protected:
  // Networks call these from any thread; the handlers run on the main thread. The queued event
  // keeps the ad alive until it has been handled.
  /// Raises `loaded`.
  void raise_loaded();
  /// Raises `failed_to_load`.
  void raise_failed_to_load(AdError error);
  /// Raises `opening`.
  void raise_opening();
  /// Raises `closed`.
  void raise_closed();
  /// Raises `user_earned_reward`.
  void raise_user_earned_reward(AdReward reward);
  /// The channel the events travel through.
  const std::shared_ptr<AdEventChannel>& channel() const { return channel_; }

 private:
  std::string ad_unit_id_;
  std::shared_ptr<AdEventChannel> channel_;
};

}  // namespace engine::ads
