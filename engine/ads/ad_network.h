#pragma once
// The ad network the game talks to, and the process-wide choice of it.

#include <memory>
#include <string>

#include "engine/ads/ad_event_channel.h"
#include "engine/ads/rewarded_ad.h"
#include "engine/core/callbacks.h"

namespace engine::ads {

/// A mobile ad network offering rewarded video ads. Everything here is called on the main thread;
/// whatever the network reports comes back through the channel it was given.
class AdNetwork {
 public:
  AdNetwork() = default;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;
  virtual ~AdNetwork() = default;

  /// Starts the network's initialisation; `on_complete` runs on the main thread, through
  /// `channel`, once it is done (at once, queued, when the network is already initialised).
  virtual void initialize(std::shared_ptr<AdEventChannel> channel, Callback on_complete) = 0;
  /// A new, unloaded rewarded ad for `ad_unit_id` that raises its events through `channel`.
  virtual std::shared_ptr<RewardedAd> create_rewarded_ad(
      const std::string& ad_unit_id, std::shared_ptr<AdEventChannel> channel) = 0;
  /// Advances work that runs on game time for the scene behind `channel` by `dt` seconds; called
  /// in that scene's event step.
  virtual void update(const AdEventChannel& /*channel*/, float /*dt*/) {}
  /// Draws what the network shows over the game (its ad screen); called in the render step.
  virtual void render() {}
};

/// The network the game uses: the one installed with `set_network`, or else a simulated network
/// on game time with its default settings, created on first use. Main thread only.
AdNetwork& network();
/// Installs `network` for the whole process (the app at start-up, a test in its fixture); null
/// goes back to the default simulated network.
void set_network(std::shared_ptr<AdNetwork> network);

}  // namespace engine::ads
