/*
 * Passes the scene's requests, frame time and render step to whichever network is installed at the
 * moment of the call, along with the scene's channel. The destructor closes that channel
 * explicitly because networks and ads share ownership of it and may outlive the service.
 */
#include "engine/ads/ad_service.h"

#include <utility>

#include "engine/ads/ad_network.h"
#include "engine/scene/scene.h"

namespace engine::ads {

AdService::AdService(Scene& scene)
    : SceneService(scene), channel_(std::make_shared<AdEventChannel>(scene.main_thread_queue())) {}

AdService::~AdService() {
  channel_->close();
}

void AdService::initialize(Callback on_complete) {
  network().initialize(channel_, std::move(on_complete));
}

std::shared_ptr<RewardedAd> AdService::create_rewarded_ad(const std::string& ad_unit_id) {
  return network().create_rewarded_ad(ad_unit_id, channel_);
}

void AdService::process_events() {
  network().update(*channel_, scene().time().frame_delta_time());
}

void AdService::render() {
  network().render();
}

}  // namespace engine::ads
