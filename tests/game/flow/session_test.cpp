/*
 * Checks how the session moves between main menu, customization screen and gameplay, and what each
 * move does to the match, the preview and the coin counter. Each test runs on the fixture's own
 * world and compares two separate values: screen(), the session's place, and state(), the match's
 * phase. Screens are switched either by tapping a button through its scene path or by calling the
 * session directly, and objects are then checked for being active.
 */
#include <gtest/gtest.h>

#include "match_fixture.h"

using game::GameState;
using game::UI3DPanel;
using Screen = game::SessionManager::SessionState;

TEST_F(MatchTest, StartUpRestsTheMatchAndOpensTheMainMenuBeforeTheFirstFrameIsDrawn) {
  // Whatever the editor left on, the first tick puts it right before anything is drawn.
  w.run_frames(1);
  EXPECT_EQ(state(), GameState::INACTIVE);
  EXPECT_EQ(screen(), Screen::MAINMENU);
  EXPECT_FALSE(match->game_object().active_self());
  EXPECT_FALSE(gameplay_ui->active_self());
  EXPECT_TRUE(menu->game_object().active_self());
  EXPECT_TRUE(preview->game_object().active_self());
  EXPECT_EQ(preview_camera->camera_offset, UI3DPanel::kCameraMidHigh);
  EXPECT_TRUE(coins->game_object().active_in_hierarchy());
  // The courses are collected and put away on creation.
  ASSERT_EQ(match->levels_objects.size(), static_cast<std::size_t>(kCourses));
  // No course may be left active; -1 is the helper's answer when it finds none.
  EXPECT_EQ(active_course(), -1);
}

TEST_F(MatchTest, GoingToTheOpenMainMenuAgainHidesAndShowsIt) {
  load();
  // Moves the camera away from the menu's offset first, so that finding kCameraMidHigh afterwards
  // proves the call set it again.
  preview_camera->camera_offset = UI3DPanel::kCameraTop;
  // Watch the preview go down and up again within the one call.
  struct Watch : engine::Behaviour {
    int disables = 0;
    void on_disable() override { ++disables; }
  };
  auto& watch = preview->game_object().add_component<Watch>();
  session->go_main_menu();
  EXPECT_EQ(watch.disables, 1);
  EXPECT_TRUE(preview->game_object().active_self());
  EXPECT_TRUE(menu->game_object().active_self());
  EXPECT_EQ(preview_camera->camera_offset, UI3DPanel::kCameraMidHigh);
  EXPECT_EQ(screen(), Screen::MAINMENU);
}

TEST_F(MatchTest, PlayClosesTheMenuHidesTheCounterAndStartsMatchmakingAtRoundZero) {
  set_profile(true);
  load();
  play();
  EXPECT_EQ(screen(), Screen::GAMEPLAY);
  EXPECT_EQ(state(), GameState::MATCHMAKING);
  EXPECT_EQ(match->get_current_round(), 0);
  EXPECT_FALSE(menu->game_object().active_self());
  EXPECT_FALSE(preview->game_object().active_self());
  EXPECT_FALSE(coins->game_object().active_self());
  EXPECT_TRUE(match->game_object().active_self());
  EXPECT_TRUE(gameplay_ui->active_self());
  EXPECT_TRUE(matchmaking->game_object().active_self());
}

// The restart happens from round 1 in the GO phase, so round, bot count and winners text all have
// to return to their opening values and not carry over.
TEST_F(MatchTest, PlayingAgainDuringAMatchRestartsItAtRoundZeroWithFreshMatchmaking) {
  set_profile(true);
  load();
  play();
  qualify_through(1);
  ASSERT_EQ(match->get_current_round(), 1);
  ASSERT_EQ(state(), GameState::GO);
  session->go_gameplay();
  EXPECT_EQ(screen(), Screen::GAMEPLAY);
  EXPECT_EQ(match->get_current_round(), 0);
  EXPECT_EQ(state(), GameState::MATCHMAKING);
  EXPECT_EQ(bots->bot_count, 15);
  EXPECT_EQ(winners_text->text, "0/12");
  // Just past the matchmaking time, to show that the restarted matchmaking runs its course and
  // leads on to the countdown.
  w.run_seconds(game::GameplayController::kMatchmakingTime + 0.05f);
  EXPECT_EQ(state(), GameState::COUNTDOWN);
}

TEST_F(MatchTest, BackFromAMatchTheCoinCounterShowsAgain) {
  set_profile(true);
  load();
  play();
  ASSERT_FALSE(coins->game_object().active_self());
  session->go_main_menu();
  EXPECT_EQ(state(), GameState::INACTIVE);
  EXPECT_FALSE(match->game_object().active_self());
  EXPECT_FALSE(gameplay_ui->active_self());
  EXPECT_TRUE(menu->game_object().active_self());
  EXPECT_TRUE(coins->game_object().active_self());
}

// Menu and shop share one preview, told apart by the camera: kCameraTop in the shop,
// kCameraMidHigh in the menu. The match stays INACTIVE throughout.
TEST_F(MatchTest, TheShopButtonSwapsTheMenuForTheCustomizationScreenAndBackReturns) {
  load();
  w.run_seconds(fade->fadeTime + 0.2f);  // the start-up cover has let go of the screen
  tap("GlobalCanvas/MainMenu/Shop");
  EXPECT_EQ(screen(), Screen::CUSTOMMENU);
  EXPECT_FALSE(menu->game_object().active_self());
  EXPECT_TRUE(shop_panel->active_self());
  EXPECT_TRUE(preview->game_object().active_self()) << "the shop shows the preview again";
  EXPECT_EQ(preview_camera->camera_offset, UI3DPanel::kCameraTop);
  EXPECT_EQ(state(), GameState::INACTIVE) << "the match is not touched";

  tap("GlobalCanvas/Customization/CustomizationPanel/Back");
  EXPECT_EQ(screen(), Screen::MAINMENU);
  EXPECT_FALSE(shop_panel->active_self());
  EXPECT_TRUE(menu->game_object().active_self());
  EXPECT_TRUE(preview->game_object().active_self());
  EXPECT_EQ(preview_camera->camera_offset, UI3DPanel::kCameraMidHigh);
  EXPECT_TRUE(coins->game_object().active_self());
}
