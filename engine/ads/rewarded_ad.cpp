/*
 * Turns each network report into a task on the ad's channel, which raises the matching event later
 * on the main thread. The ad must already be owned by a shared_ptr when a report arrives, since
 * shared_from_this() throws otherwise. Once the channel is closed the task is dropped and no
 * handler runs.
 */
#include "engine/ads/rewarded_ad.h"

#include <utility>

namespace engine::ads {

RewardedAd::RewardedAd(std::string ad_unit_id, std::shared_ptr<AdEventChannel> channel)
    : ad_unit_id_(std::move(ad_unit_id)), channel_(std::move(channel)) {}

RewardedAd::~RewardedAd() = default;

void RewardedAd::raise_loaded() {
  channel_->post([self = shared_from_this()] { self->loaded.raise(*self, {}); });
}

void RewardedAd::raise_failed_to_load(AdError error) {
  channel_->post([self = shared_from_this(), error = std::move(error)] {
    self->failed_to_load.raise(*self, error);
  });
}

void RewardedAd::raise_opening() {
  channel_->post([self = shared_from_this()] { self->opening.raise(*self, {}); });
}

void RewardedAd::raise_closed() {
  channel_->post([self = shared_from_this()] { self->closed.raise(*self, {}); });
}

void RewardedAd::raise_user_earned_reward(AdReward reward) {
  channel_->post([self = shared_from_this(), reward = std::move(reward)] {
    self->user_earned_reward.raise(*self, reward);
  });
}

}  // namespace engine::ads
