// The keys on the real game scene: Enter and Escape walk the menus and the race, arrows steer the
// player's character through the stick, space jumps, and the drawn ad plays over everything.

#include <gtest/gtest.h>

#include <memory>

#include "ad_network_scope.h"
#include "content/desktop_controls.h"
#include "content/game_scene.h"
#include "engine/ads/ad_network.h"
#include "engine/ads/test_ad_network.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/session_manager.h"
#include "test_world.h"

namespace {

using engine::Key;
using game::GameState;
using Screen = game::SessionManager::SessionState;

struct DesktopGame {
  AdNetworkScope scope{std::make_shared<engine::ads::TestAdNetwork>()};
  TestWorld w;
  content::GameScene g = content::build_game_scene(w.scene);
  DesktopGame() {
    content::add_desktop_controls(w.scene, g);
    w.run_seconds(1.2f);  // start-up and its fade
  }
  void key(Key k) {
    w.scene.service<engine::Input>().press_key(k);
    w.run_frames(1);
    w.scene.service<engine::Input>().release_key(k);
    w.run_frames(1);
  }
};

}  // namespace

TEST(DesktopControls, KeysPlayTheMenusAndTheRace) {
  DesktopGame d;
  ASSERT_EQ(d.g.session->get_state(), Screen::MAINMENU);
  d.key(Key::ESCAPE);
  EXPECT_EQ(d.g.session->get_state(), Screen::MAINMENU) << "the menu has no way back";

  d.key(Key::RETURN);  // the play button
  EXPECT_EQ(d.g.match->gameState(), GameState::MATCHMAKING);
  d.w.run_seconds(game::GameplayController::kMatchmakingTime +
                  game::GameplayController::kCountdownTime + 0.3f);
  ASSERT_EQ(d.g.match->gameState(), GameState::GO);

  // Arrows steer through the stick; the character runs off its spawn point.
  const engine::Vec3 start = d.g.player->transform().position();
  d.w.scene.service<engine::Input>().press_key(Key::UP);
  d.w.run_seconds(1);
  EXPECT_NEAR(d.g.stick->velocity, 1.0f, 0.01f);
  EXPECT_GT(engine::length(d.g.player->transform().position() - start), 1.0f);
  d.w.scene.service<engine::Input>().release_key(Key::UP);
  d.w.run_frames(3);
  EXPECT_EQ(d.g.stick->velocity, 0.0f);

  // Space jumps.
  const float ground = d.g.player->transform().position().y;
  d.w.run_seconds(0.5f);
  d.key(Key::SPACE);
  float highest = ground;
  for (int i = 0; i < 40; ++i) {
    d.w.run_frames(1);
    highest = std::max(highest, d.g.player->transform().position().y);
  }
  EXPECT_GT(highest, ground + 0.5f);

  // Escape asks before leaving: once more and the race goes on, Enter leaves.
  engine::GameObject* prompt = d.w.scene.find("GlobalCanvas/LeavePrompt");
  ASSERT_EQ(prompt, nullptr) << "hidden until asked";
  d.key(Key::ESCAPE);
  prompt = d.w.scene.find("GlobalCanvas/LeavePrompt");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(d.g.match->gameState(), GameState::GO);
  d.key(Key::ESCAPE);
  EXPECT_FALSE(prompt->active_self());
  EXPECT_EQ(d.g.match->gameState(), GameState::GO);
  d.key(Key::ESCAPE);
  ASSERT_TRUE(prompt->active_self());
  d.key(Key::RETURN);
  EXPECT_FALSE(prompt->active_self());
  EXPECT_EQ(d.g.match->gameState(), GameState::LOST);
  // Enter takes the result screen's button back to the menu.
  d.w.run_seconds(game::GameplayController::kLostScreenDelay + 0.5f);
  d.key(Key::RETURN);
  d.w.run_seconds(2.5f);
  EXPECT_EQ(d.g.session->get_state(), Screen::MAINMENU);
}

TEST(DesktopControls, ThePromptsStayButtonAndARaceThatEndsUnderItCloseIt) {
  DesktopGame d;
  d.key(Key::RETURN);
  d.w.run_seconds(game::GameplayController::kMatchmakingTime +
                  game::GameplayController::kCountdownTime + 0.3f);
  ASSERT_EQ(d.g.match->gameState(), GameState::GO);
  d.key(Key::ESCAPE);
  engine::GameObject* prompt = d.w.scene.find("GlobalCanvas/LeavePrompt");
  ASSERT_NE(prompt, nullptr);
  ASSERT_TRUE(d.w.scene.service<engine::EventSystem>().tap("GlobalCanvas/LeavePrompt/Card/Stay"));
  d.w.run_frames(2);
  EXPECT_FALSE(prompt->active_self());
  EXPECT_EQ(d.g.match->gameState(), GameState::GO);
  // The race's own button leaves at once, and takes a prompt that was up with it.
  d.key(Key::ESCAPE);
  ASSERT_TRUE(prompt->active_self());
  d.g.leave_button->on_click.invoke();
  d.w.run_frames(2);
  EXPECT_EQ(d.g.match->gameState(), GameState::LOST);
  EXPECT_FALSE(prompt->active_self());
}

TEST(DesktopControls, EscapeLeavesTheSkinScreen) {
  DesktopGame d;
  d.w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MainMenu/Customize");
  d.w.run_frames(2);
  ASSERT_EQ(d.g.session->get_state(), Screen::CUSTOMMENU);
  d.key(Key::ESCAPE);
  EXPECT_EQ(d.g.session->get_state(), Screen::MAINMENU);
}
