/*
 * Keeps the process-wide network in one function-local pointer. network() fills it with a
 * simulated network whenever it is null, so set_network(nullptr) merely resets the choice.
 */
#include "engine/ads/ad_network.h"

#include <utility>

#include "engine/ads/simulated_ad_network.h"

namespace engine::ads {

namespace {
std::shared_ptr<AdNetwork>& installed() {
  static std::shared_ptr<AdNetwork> network;
  return network;
}
}  // namespace

AdNetwork& network() {
  auto& n = installed();
  if (!n) n = std::make_shared<SimulatedAdNetwork>();
  return *n;
}

void set_network(std::shared_ptr<AdNetwork> network) {
  installed() = std::move(network);
}

}  // namespace engine::ads
