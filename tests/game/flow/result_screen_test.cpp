/*
 * Drives the result screen and the panels around it through a simulated match, and checks what the
 * player is paid, what is shown and where the game goes next. Taps and ad events go in through act
 * or directly through the match's own helpers; balances are then read from the stored profile, not
 * from memory, so a payment that was not saved counts as missing. In the scripts a collect tap
 * comes before any ad step. Time matters throughout: fades and leaving delays must run out before
 * the next tap or check means anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ad_script.h"
#include "match_fixture.h"

using game::GameState;
using UI = game::LevelCompleteUI::UI_TYPE;
using Screen = game::SessionManager::SessionState;

namespace {

/// What the player does on the result screen.
enum class Act {
  CLOSE,        // taps the close button
  COLLECT,      // taps the collect button
  CLOSE_UNDER,  // the close button's action while the ad's overlay is up
  REWARD,       // the ad loads, plays, rewards and closes
  NO_REWARD,    // the ad loads, plays and is closed before its reward
  FAIL,         // the ad fails to load
  LATE_REWARD,  // the ad that was left loading plays, rewards and closes
  WAIT,         // 2.5 s pass
};

// Turns one scripted step into input for the given world. The order inside an ad script is the
// order in which the screen hears of the events: REWARD and NO_REWARD differ in nothing but the
// reward step before CLOSED, so the screen has to decide the payment from that step and not from
// the closing.
void act(MatchWorld& m, Act a) {
  const auto frame = [&m] { m.w.run_frames(1); };
  switch (a) {
    case Act::CLOSE:
      m.tap_close();
      break;
    case Act::COLLECT:
      m.tap_collect();
      break;
    case Act::CLOSE_UNDER:
      // Calls the handler instead of tapping, so the press reaches the screen's own guard even
      // with the overlay up. The frame after it lets the effect of a wrongly accepted press show.
      m.result->on_close_button();
      m.w.run_frames(1);
      break;
    case Act::REWARD:
      play_ad_script(m.ad(),
                     {AdStep::LOADED, AdStep::FRAME, AdStep::OPENING, AdStep::REWARD,
                      AdStep::CLOSED, AdStep::FRAME},
                     frame);
      break;
    case Act::NO_REWARD:
      play_ad_script(
          m.ad(), {AdStep::LOADED, AdStep::FRAME, AdStep::OPENING, AdStep::CLOSED, AdStep::FRAME},
          frame);
      m.w.run_seconds(game::kPanelFadeSeconds + 0.05f);  // the overlay fades away
      break;
    case Act::FAIL:
      play_ad_script(m.ad(), {AdStep::FAILED, AdStep::FRAME}, frame);
      // A CLOSE that follows in the script has to find the overlay gone.
      m.w.run_seconds(game::kPanelFadeSeconds + 0.05f);
      break;
    case Act::LATE_REWARD:
      // Unlike REWARD this script has no OPENING step: after the load and one frame the reward
      // arrives.
      play_ad_script(m.ad(),
                     {AdStep::LOADED, AdStep::FRAME, AdStep::REWARD, AdStep::CLOSED, AdStep::FRAME},
                     frame);
      break;
    case Act::WAIT:
      // Longer than the 2 s a paid screen stays up, so a screen that had wrongly accepted an
      // earlier close would have left before the late reward comes.
      m.w.run_seconds(2.5f);
      break;
  }
}

// The paid amounts are increases over the starting balance, not totals, and the texts are what the
// counters read once the acts are over. With 500 offered and a rewarded ad, coins_paid is 1500
// while the text stays in the form "+500x3".
struct PayCase {
  const char* name;
  UI form;
  int offered;
  std::vector<Act> acts;
  int coins_paid;
  int crowns_paid;
  const char* coin_text;
  const char* crown_text;
};

}  // namespace

TEST_F(MatchTest, TheResultScreenPaysEachRewardOnce) {
  using A = Act;
  // Closing pays the offer once, a rewarded ad pays it three times. A win adds 1 crown, or 3 when
  // tripled; a loss adds none either way. In the rows with an extra press the first settled
  // outcome stands: 300 closed and then collected stays 300, not 900 or 1200.
  const std::vector<PayCase> cases = {
      {"lost, closed", UI::LOST, 200, {A::CLOSE}, 200, 0, "+200", "0"},
      {"lost, tripled", UI::LOST, 25, {A::COLLECT, A::REWARD}, 75, 0, "+25x3", "0"},
      {"won, closed", UI::WIN, 500, {A::CLOSE}, 500, 1, "+500", "+1"},
      {"won, tripled", UI::WIN, 500, {A::COLLECT, A::REWARD}, 1500, 3, "+500x3", "+3"},
      {"tutorial, closed", UI::WIN, 25, {A::CLOSE}, 25, 1, "+25", "+1"},
      {"tutorial, tripled", UI::WIN, 25, {A::COLLECT, A::REWARD}, 75, 3, "+25x3", "+3"},
      {"ad failed, then closed",
       UI::WIN,
       500,
       {A::COLLECT, A::FAIL, A::CLOSE},
       500,
       1,
       "+500",
       "+1"},
      {"ad closed early, then tripled",
       UI::LOST,
       100,
       {A::COLLECT, A::NO_REWARD, A::COLLECT, A::REWARD},
       300,
       0,
       "+100x3",
       "0"},
      {"close pressed twice", UI::WIN, 500, {A::CLOSE, A::CLOSE}, 500, 1, "+500", "+1"},
      {"close, then collect", UI::LOST, 300, {A::CLOSE, A::COLLECT}, 300, 0, "+300", "0"},
      {"tripled, then close",
       UI::WIN,
       500,
       {A::COLLECT, A::REWARD, A::CLOSE},
       1500,
       3,
       "+500x3",
       "+3"},
      // From the collect tap until the ad's outcome both paying buttons are inert.
      {"close under a playing ad does nothing; its reward pays",
       UI::WIN,
       500,
       {A::COLLECT, A::CLOSE_UNDER, A::LATE_REWARD},
       1500,
       3,
       "+500x3",
       "+3"},
      {"close under a loading ad does nothing; a late reward pays",
       UI::LOST,
       25,
       {A::COLLECT, A::CLOSE_UNDER, A::WAIT, A::LATE_REWARD},
       75,
       0,
       "+25x3",
       "0"},
      {"collect tapped twice plays one ad",
       UI::WIN,
       25,
       {A::COLLECT, A::COLLECT, A::REWARD},
       75,
       3,
       "+25x3",
       "+3"},
  };
  for (const PayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so no balance, pending ad or running delay carries over.
    MatchWorld m;
    m.set_profile(true, 1000, 5);
    m.load();
    m.open_result(c.offered, c.form);
    for (Act a : c.acts) act(m, a);
    // Read before the leaving delay has run out: the payment must be in the store as soon as the
    // outcome is known. For "won, tripled" that is 1000 + 1500 = 2500 coins and 5 + 3 = 8 crowns.
    EXPECT_EQ(m.stored().coins_count, 1000 + c.coins_paid);
    EXPECT_EQ(m.stored().crowns_count, 5 + c.crowns_paid);
    EXPECT_EQ(m.result_coins->text, c.coin_text);
    EXPECT_EQ(m.result_crowns->text, c.crown_text);
    // Outlasts both leaving delays, 1 s after a plain close and 2 s after a tripled reward.
    m.w.run_seconds(2.5f);
    EXPECT_FALSE(m.result_open());
    EXPECT_EQ(m.screen(), Screen::MAINMENU);
    EXPECT_FALSE(m.loading->game_object().active_self()) << "the overlay went away";
  }
}

TEST_F(MatchTest, AFailedOrUnfinishedAdLeavesTheScreenUsable) {
  // Both outcomes without a reward must end alike: overlay gone, nothing paid and both buttons
  // live again, so the player can still close or try another ad.
  for (Act outcome : {Act::FAIL, Act::NO_REWARD}) {
    SCOPED_TRACE(outcome == Act::FAIL ? "failed" : "closed early");
    MatchWorld m;
    m.set_profile(true, 10);
    m.load();
    m.open_result(100, UI::LOST);
    m.tap_collect();
    EXPECT_TRUE(m.loading->game_object().active_self());
    EXPECT_FALSE(m.collect->interactable) << "inert while the ad is out";
    EXPECT_FALSE(m.close->interactable) << "inert while the ad is out";
    act(m, outcome);
    m.w.run_seconds(1);
    EXPECT_FALSE(m.loading->game_object().active_self());
    EXPECT_EQ(m.stored().coins_count, 10);
    EXPECT_TRUE(m.result_open());
    EXPECT_TRUE(m.collect->interactable);
    EXPECT_TRUE(m.close->interactable);
  }
}

TEST_F(MatchTest, LeavingTheScreenWaitsForTheCoinCounter) {
  struct Case {
    const char* name;
    std::vector<Act> acts;
    float delay;
  };
  for (const Case& c :
       {Case{"closed", {Act::CLOSE}, 1}, Case{"tripled", {Act::COLLECT, Act::REWARD}, 2}}) {
    SCOPED_TRACE(c.name);
    MatchWorld m;
    m.set_profile(true);
    m.load();
    m.open_result(25, UI::LOST);
    for (Act a : c.acts) act(m, a);
    EXPECT_FALSE(m.collect->interactable);
    EXPECT_FALSE(m.close->interactable);
    // Brackets the moment of leaving: for a delay of 1 the screen is still open after 0.9 s and
    // gone after 1.05 s; for 2 it is open after 1.9 s and gone after 2.05 s.
    m.w.run_seconds(c.delay - 0.1f);
    EXPECT_TRUE(m.result_open());
    m.w.run_seconds(0.15f);
    EXPECT_FALSE(m.result_open());
  }
}

TEST_F(MatchTest, TheFormsShowTheirObjectsTextsAndSounds) {
  struct Case {
    UI form;
    const char* title;
    bool crown, round, reward, title_box, collect_close, next;
    bool lost_sound;
  };
  // ROUND swaps the collect and close buttons for the next button and hides crown and reward. LOST
  // is the one form that shows the title box and the reward together.
  const std::vector<Case> cases = {
      {UI::WIN, "WINNER!", true, false, true, false, true, false, false},
      {UI::ROUND, "QUALIFIED!", false, true, false, true, false, true, false},
      {UI::LOST, "DISQUALIFIED!", false, false, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    MatchWorld m;
    m.load();
    // A marker text: the rank may be written by the ROUND form alone, so the other two must leave
    // this as it is.
    m.result_rank->text = "unchanged";
    m.result->show(60, c.form, "7/12");
    EXPECT_EQ(m.result_title->text, c.title);
    EXPECT_EQ(m.crown_object->active_self(), c.crown);
    EXPECT_EQ(m.round_object->active_self(), c.round);
    EXPECT_EQ(m.reward_object->active_self(), c.reward);
    EXPECT_EQ(m.title_object->active_self(), c.title_box);
    EXPECT_EQ(m.collect->game_object().active_self(), c.collect_close);
    EXPECT_EQ(m.close->game_object().active_self(), c.collect_close);
    EXPECT_EQ(m.next->game_object().active_self(), c.next);
    EXPECT_EQ(m.result_rank->text, c.form == UI::ROUND ? "7/12" : "unchanged");
    // Set in all three forms, even in ROUND, where the reward object is hidden.
    EXPECT_EQ(m.result_coins->text, "+60");
    if (c.lost_sound) {
      EXPECT_EQ(m.last_fx(), m.lost_clip);
    } else {
      EXPECT_EQ(m.last_fx(), m.win_clip);
      EXPECT_EQ(m.last_fx2(), m.win2_clip);
    }
    EXPECT_TRUE(m.result_open());
  }
}

TEST_F(MatchTest, TheNextButtonStartsTheNextRoundOnce) {
  set_profile(true, 100);
  load();
  play();
  run_to_go();
  // Finishing the first round opens the ROUND form, which pays nothing: the 100 coins set above
  // are still the stored balance at the end.
  match->player_finished_level();
  ASSERT_EQ(result->get_ui_type(), UI::ROUND);
  tap_next();
  EXPECT_EQ(state(), GameState::MATCHMAKING);
  EXPECT_EQ(match->get_current_round(), 1);
  EXPECT_FALSE(result_open());
  // A second press that got through (the button is gone with the screen) starts nothing more.
  result->on_next_button();
  EXPECT_EQ(match->get_current_round(), 1);
  EXPECT_EQ(stored().coins_count, 100);
}

TEST_F(MatchTest, AStaleAdFromAnEarlierScreenPaysNothingOnTheNextOne) {
  set_profile(true, 1000, 0);
  load();
  open_result(500, UI::WIN);
  tap_collect();
  // Held past the end of its own screen, so that its reward can be fired while the next screen is
  // open.
  auto first_ad = net->latest();
  ASSERT_NE(first_ad, nullptr);
  // The ad closes before its reward; the player collects as offered and plays on.
  act(*this, Act::NO_REWARD);
  tap_close();
  w.run_seconds(1.1f);
  ASSERT_EQ(stored().coins_count, 1500);
  ASSERT_EQ(screen(), Screen::MAINMENU);

  open_result(25, UI::LOST);
  // The first ad's reward turns up late, on the new screen.
  play_ad_script(*first_ad, {AdStep::REWARD, AdStep::FRAME}, [this] { w.run_frames(1); });
  // A new ad that closes without a reward must not pay on the strength of the old one.
  tap_collect();
  act(*this, Act::NO_REWARD);
  w.run_seconds(2.5f);
  EXPECT_EQ(stored().coins_count, 1500);
  EXPECT_EQ(stored().crowns_count, 1);
  EXPECT_TRUE(result_open()) << "nothing closed the new screen";
  EXPECT_TRUE(collect->interactable);
  tap_close();
  // The new screen's own offer was still unpaid and pays once: 1500 + 25 = 1525.
  EXPECT_EQ(stored().coins_count, 1525);
}

TEST_F(MatchTest, TheTutorialFlagIsStoredWithThePayment) {
  // With the flag unset the match is the tutorial, whose win is worth 25 coins and 1 crown.
  set_profile(false, 0, 0);
  load();
  play();
  run_to_go();
  match->player_finished_level();
  EXPECT_TRUE(game::DataManager::instance().user_data.tuto_done);
  EXPECT_FALSE(stored().tuto_done) << "in memory until the payment saves";
  tap_close();
  EXPECT_TRUE(stored().tuto_done);
  EXPECT_EQ(stored().coins_count, 25);
  EXPECT_EQ(stored().crowns_count, 1);
}

TEST_F(MatchTest, TheFailedScreenPlaysItsSoundAndLeadsToTheMainMenu) {
  set_profile(true);
  load();
  play();
  w.run_seconds(1.1f);  // matchmaking's fade has let go of the screen
  failed->show();
  EXPECT_TRUE(failed->game_object().active_self());
  EXPECT_EQ(last_fx2(), lost_clip);
  tap("GlobalCanvas/GameplayUI/Failed/Continue");
  EXPECT_FALSE(failed->game_object().active_self());
  EXPECT_EQ(screen(), Screen::MAINMENU);
  EXPECT_EQ(state(), GameState::INACTIVE);
}

TEST_F(MatchTest, TheRoundPanelNamesTheRoundAndMarksTheRoundsReached) {
  load();
  const engine::Color grey = level_panel_ui->color_inactive;
  const engine::Color white = engine::Color::white();
  struct Case {
    int round;
    const char* name;
    int done;  // markers drawn as reached
  };
  // The index counts from 0, so done is round + 1. Marker i is reached when i < done, and arrow i
  // is white when the marker after it is reached too. For round 1, markers 0 and 1 are done, arrow
  // 0 is white and arrows 1 and 2 stay grey.
  for (const Case& c : {Case{0, "Round 1", 1}, Case{1, "Round 2", 2}, Case{2, "Round 3", 3},
                        Case{3, "Final Round", 4}}) {
    SCOPED_TRACE(c.name);
    level_panel_ui->set_round(c.round);
    EXPECT_EQ(level_panel_ui->text_round->text, c.name);
    EXPECT_TRUE(level_panel_ui->progress_object->active_self());
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(markers[static_cast<std::size_t>(i)]->sprite, i < c.done ? sp_done : sp_undone)
          << "marker " << i;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(arrows[static_cast<std::size_t>(i)]->color, i + 1 < c.done ? white : grey)
          << "arrow " << i;
  }
  // The tutorial hides the row and leaves the markers as they were.
  level_panel_ui->set_round(-1);
  EXPECT_EQ(level_panel_ui->text_round->text, "Tutorial");
  EXPECT_FALSE(level_panel_ui->progress_object->active_self());
  // The last pass of the loop, round 3, had marked all four, so a redraw for -1 would show here.
  for (auto* marker : markers) EXPECT_EQ(marker->sprite, sp_done);
}

TEST_F(MatchTest, HidingAClosedMatchmakingScreenChangesNothing) {
  load();
  ASSERT_FALSE(matchmaking->game_object().active_self());
  // Hiding must not switch the object on, for instance to fade it out.
  matchmaking->hide();
  EXPECT_FALSE(matchmaking->game_object().active_self());
}
