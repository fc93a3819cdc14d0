#pragma once
// The built game scene on a test world, with a desktop's keys and the taps, key presses and waits
// the screens and races need. A test's own fixture derives from it, sets the world up (a screen
// size, a stored record, the tutorial done) and calls build().

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ad_network_scope.h"
#include "content/desktop_controls.h"
#include "content/game_scene.h"
#include "engine/ads/test_ad_network.h"
#include "engine/platform/input.h"
#include "engine/ui/event_system.h"
#include "game/flow/gameplay_controller.h"
#include "test_world.h"

struct GameFixture {
  std::shared_ptr<engine::ads::TestAdNetwork> net = std::make_shared<engine::ads::TestAdNetwork>();
  AdNetworkScope scope{net};
  TestWorld w;
  content::GameScene g;

  /// Builds the game scene on the world as it stands, and adds a desktop's keys and pad.
  void build() {
    g = content::build_game_scene(w.scene);
    content::add_desktop_controls(w.scene, g);
  }
  /// Taps the UI object at `path` (which must exist) and runs a frame.
  void tap(const std::string& path) {
    ASSERT_NE(w.scene.find(path), nullptr) << path;
    w.scene.service<engine::EventSystem>().tap(path);
    w.run_frames(1);
  }
  /// Presses and releases `k` (from a pad when `pad`), a frame each.
  void key(engine::Key k, bool pad = false) {
    auto& in = w.scene.service<engine::Input>();
    in.deliver({engine::InputEventType::KEY_DOWN, 0, {}, k, {}, pad});
    w.run_frames(1);
    in.deliver({engine::InputEventType::KEY_UP, 0, {}, k, {}, pad});
    w.run_frames(1);
  }
  /// From the main menu into the race: PLAY, then matchmaking and the countdown.
  void start_match() {
    tap("GlobalCanvas/MainMenu/Play");
    run_to_go();
  }
  /// Through matchmaking and the countdown: the race is on.
  void run_to_go() {
    w.run_seconds(game::GameplayController::kMatchmakingTime +
                  game::GameplayController::kCountdownTime + 0.3f);
    ASSERT_EQ(g.match->gameState(), game::GameState::GO);
  }
};
