#pragma once
// A scene's door to the ad network.

#include <memory>
#include <string>

#include "engine/ads/ad_event_channel.h"
#include "engine/ads/rewarded_ad.h"
#include "engine/core/callbacks.h"
#include "engine/scene/scene_service.h"

namespace engine::ads {

/// Connects one scene to the process-wide ad network: ads created here deliver their events into
/// the scene's main-thread queue (handled in the event step of the next frame tick), the network's
/// game-time work advances with the scene's frames, and the network draws in the render step.
/// When the scene goes, the channel closes and late network events are dropped.
class AdService : public SceneService {
 public:
  /// Opens a channel into the scene's main-thread queue.
  explicit AdService(Scene& scene);
  /// Closes the channel.
  ~AdService() override;

  /// Starts the network's initialisation; `on_complete` runs on the main thread when it is done.
  void initialize(Callback on_complete);
  /// A new rewarded ad of the network for `ad_unit_id`, delivering into this scene.
  std::shared_ptr<RewardedAd> create_rewarded_ad(const std::string& ad_unit_id);
  /// The channel into this scene.
  const std::shared_ptr<AdEventChannel>& channel() const { return channel_; }

  /// Advances the network's game-time work by the frame delta.
  void process_events() override;
  /// Lets the network draw its ad screen.
  void render() override;

 private:
  std::shared_ptr<AdEventChannel> channel_;
};

}  // namespace engine::ads
