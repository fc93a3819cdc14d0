#pragma once
// Installs an ad network of the test's own for as long as the scope lives, and the default one
// afterwards. Declare it before the TestWorld, so the network outlives the scene that may reach it.

#include <memory>
#include <utility>

#include "engine/ads/ad_network.h"

/// The game's ad network is `network` while this lives.
class AdNetworkScope {
 public:
  explicit AdNetworkScope(std::shared_ptr<engine::ads::AdNetwork> network) {
    engine::ads::set_network(std::move(network));
  }
  ~AdNetworkScope() { engine::ads::set_network(nullptr); }
  AdNetworkScope(const AdNetworkScope&) = delete;
  AdNetworkScope& operator=(const AdNetworkScope&) = delete;
};
