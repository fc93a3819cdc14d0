/*
 * Hands tasks to the scene's queue under one mutex, so a post either finishes before close()
 * returns or is refused.
 */
#include "engine/ads/ad_event_channel.h"

namespace engine::ads {

bool AdEventChannel::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (!queue_) return false;
  queue_->post(std::move(task));
  return true;
}

void AdEventChannel::close() {
  std::lock_guard lock(mutex_);
  queue_ = nullptr;
}

bool AdEventChannel::is_open() const {
  std::lock_guard lock(mutex_);
  return queue_ != nullptr;
}

}  // namespace engine::ads
