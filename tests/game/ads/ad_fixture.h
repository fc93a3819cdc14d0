#pragma once
// A scene with the test ad network installed, and a journal of callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/test_ad_network.h"
#include "engine/core/callbacks.h"
#include "test_world.h"

/// Installs a fresh test network while it lives (and the default one afterwards), and journals the
/// callbacks a test hands out.
struct AdRig {
  AdRig() { engine::ads::set_network(net); }
  ~AdRig() { engine::ads::set_network(nullptr); }
  AdRig(const AdRig&) = delete;
  AdRig& operator=(const AdRig&) = delete;

  /// A callback that journals `name`.
  engine::Callback rec(std::string name) {
    return [this, name = std::move(name)] { journal.push_back(name); };
  }
  /// Handles the queued network events now, outside any frame tick.
  void deliver() { w.scene.main_thread_queue().drain(); }
  /// The newest ad the game has created.
  engine::ads::TestAdNetwork::Ad& ad() {
    auto latest = net->latest();
    EXPECT_NE(latest, nullptr);
    return *latest;
  }

  std::shared_ptr<engine::ads::TestAdNetwork> net = std::make_shared<engine::ads::TestAdNetwork>();
  std::vector<std::string> journal;  // before the world: scene teardown may still write to it
  TestWorld w;
};

using Journal = std::vector<std::string>;

/// The rig as a test fixture.
class AdFixture : public ::testing::Test, public AdRig {};
