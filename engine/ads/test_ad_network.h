#pragma once
// An ad network for tests: nothing happens until the test says so.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"

namespace engine::ads {

/// A network whose ads raise their events only when a test fires them, from the main thread or
/// from any other. As with a real network, a fired event is handled on the main thread in the
/// event step of the next frame tick (or when the test drains the scene's main-thread queue).
class TestAdNetwork : public AdNetwork {
 public:
  /// A rewarded ad of the test network; it counts what the game asks of it.
  class Ad : public RewardedAd {
   public:
    using RewardedAd::RewardedAd;

    /// Counts the load and remembers the request.
    void load(const AdRequest& request) override;
    /// True after `fire_loaded` until the ad is shown, unless `set_loaded` said otherwise.
    bool is_loaded() const override { return loaded_; }
    /// Counts the show; the ad is no longer loaded.
    void show() override;

    /// Raises `loaded`; the ad now reports that it is loaded.
    void fire_loaded();
    /// Raises `failed_to_load`.
    void fire_failed_to_load(AdError error = {AdErrorCode::NO_FILL, "No fill"});
    /// Raises `opening`.
    void fire_opening();
    /// Raises `closed`.
    void fire_closed();
    /// Raises `user_earned_reward`.
    void fire_user_earned_reward(AdReward reward = {});
    /// Sets the answer of `is_loaded` (an ad that expired before it was shown answers false).
    void set_loaded(bool loaded) { loaded_ = loaded; }

    /// Number of `load` calls.
    int load_count() const { return loads_; }
    /// Number of `show` calls.
    int show_count() const { return shows_; }
    /// The request of the latest load.
    AdRequest last_request() const;

   private:
    std::atomic<bool> loaded_{false};
    std::atomic<int> loads_{0};
    std::atomic<int> shows_{0};
    mutable std::mutex mutex_;
    AdRequest last_request_;
  };

  /// Remembers the completion handler until `complete_initialization`.
  void initialize(std::shared_ptr<AdEventChannel> channel, Callback on_complete) override;
  /// Creates and keeps a new test ad.
  std::shared_ptr<RewardedAd> create_rewarded_ad(const std::string& ad_unit_id,
                                                 std::shared_ptr<AdEventChannel> channel) override;

  /// Reports every pending initialisation as complete (the handlers run on the main thread).
  void complete_initialization();
  /// Number of `initialize` calls.
  int initialize_count() const;
  /// Every ad created so far, oldest first.
  std::vector<std::shared_ptr<Ad>> ads() const;
  /// The newest ad, or null when none has been created.
  std::shared_ptr<Ad> latest() const;

 private:
  struct PendingInit {
    std::shared_ptr<AdEventChannel> channel;
    Callback on_complete;
  };
  mutable std::mutex mutex_;
  std::vector<PendingInit> pending_inits_;
  int initialize_count_ = 0;
  std::vector<std::shared_ptr<Ad>> ads_;
};

}  // namespace engine::ads
