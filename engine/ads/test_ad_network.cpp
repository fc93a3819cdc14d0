/*
 * Keeps a record of what the game asks of its ads and raises an event when a test calls the
 * matching fire method. Completion handlers handed to initialize wait in a list until
 * complete_initialization posts each non-empty one to the channel it came with. Mutexes guard the
 * lists and the last request, while the ad's counters and loaded flag are atomic and need no lock.
 */
#include "engine/ads/test_ad_network.h"

#include <utility>

namespace engine::ads {

void TestAdNetwork::Ad::load(const AdRequest& request) {
  {
    std::lock_guard lock(mutex_);
    last_request_ = request;
  }
  ++loads_;
}

void TestAdNetwork::Ad::show() {
  ++shows_;
  loaded_ = false;
}

void TestAdNetwork::Ad::fire_loaded() {
  // Set before the event is raised, so a handler asking is_loaded finds true however soon it runs.
  loaded_ = true;
  raise_loaded();
}

void TestAdNetwork::Ad::fire_failed_to_load(AdError error) {
  raise_failed_to_load(std::move(error));
}

void TestAdNetwork::Ad::fire_opening() {
  raise_opening();
}

void TestAdNetwork::Ad::fire_closed() {
  raise_closed();
}

void TestAdNetwork::Ad::fire_user_earned_reward(AdReward reward) {
  raise_user_earned_reward(std::move(reward));
}

AdRequest TestAdNetwork::Ad::last_request() const {
  std::lock_guard lock(mutex_);
  return last_request_;
}

void TestAdNetwork::initialize(std::shared_ptr<AdEventChannel> channel, Callback on_complete) {
  std::lock_guard lock(mutex_);
  ++initialize_count_;
  pending_inits_.push_back({std::move(channel), std::move(on_complete)});
}

std::shared_ptr<RewardedAd> TestAdNetwork::create_rewarded_ad(
    const std::string& ad_unit_id, std::shared_ptr<AdEventChannel> channel) {
  auto ad = std::make_shared<Ad>(ad_unit_id, std::move(channel));
  std::lock_guard lock(mutex_);
  ads_.push_back(ad);
  return ad;
}

void TestAdNetwork::complete_initialization() {
  std::vector<PendingInit> pending;
  {
    std::lock_guard lock(mutex_);
    // The swap empties the list under the lock, so a handler is posted once and the mutex is free
    // during posting.
    pending.swap(pending_inits_);
  }
  for (auto& p : pending)
    if (p.on_complete) p.channel->post(std::move(p.on_complete));
}

int TestAdNetwork::initialize_count() const {
  std::lock_guard lock(mutex_);
  return initialize_count_;
}

std::vector<std::shared_ptr<TestAdNetwork::Ad>> TestAdNetwork::ads() const {
  std::lock_guard lock(mutex_);
  return ads_;
}

std::shared_ptr<TestAdNetwork::Ad> TestAdNetwork::latest() const {
  std::lock_guard lock(mutex_);
  return ads_.empty() ? nullptr : ads_.back();
}

}  // namespace engine::ads
