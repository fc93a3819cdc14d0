/*
 * Plays match rounds on the headless scene and checks the states, courses, screens and stored
 * profile that result. A test stores a profile, loads the scene, presses play and runs the clock
 * to the race; it then reports deaths and finishes straight to the match controller instead of
 * moving bodies through the trigger volumes. The profile has to be set before `load()`, and broken
 * or unwired parts are prepared before it too. Tests that loop over cases build a new `MatchWorld`
 * per case beside the fixture's own, so inside those loops calls go through `m`; an unqualified
 * `state()` there would read the other world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ad_script.h"

#include "match_fixture.h"

using game::GameplayController;
using game::GameState;
using game::to_string;
using UI = game::LevelCompleteUI::UI_TYPE;
using Screen = game::SessionManager::SessionState;

namespace {

/// Notes every match state the frame loop passes through (READY is always left within the call
/// that entered it, so it never shows here).
class StateRecorder : public engine::Behaviour {
 public:
  // Holds changes, not frames: a state that lasts for many frames is entered once, and one that
  // comes back later is entered again.
  std::vector<GameState> seen;
  void update() override { note(); }
  // Sampling a second time in the frame catches a state that was entered after this object's
  // update and is left before its next one.
  void late_update() override { note(); }

 private:
  // Reads the match through the static instance, so a gameplay controller has to exist for as long
  // as the recorder runs.
  void note() {
    const GameState s = GameplayController::instance->gameState();
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  }
};

// Joins the states with single spaces and no space at either end, so a whole run can be compared
// with one string; an empty list gives an empty string.
std::string names(const std::vector<GameState>& states) {
  std::string out;
  for (GameState s : states) out += std::string(out.empty() ? "" : " ") + to_string(s);
  return out;
}

/// One round played to its end, and what the match must make of it.
struct RoundCase {
  // The rows below are filled by position. A new field needs a value at the same place in each
  // row, and two neighbouring flags or numbers that are swapped still compile.
  const char* name;
  bool tuto_done;
  int qualify_first;  // rounds won before the one under test
  int deaths;         // deaths in the race, before the finishes
  int bot_finishes;   // bots across the line, before the player
  bool player_finishes;
  bool leave;    // the leave button instead of a finish
  bool tripled;  // collect through a rewarded ad instead of closing
  // The round as it starts.
  int bot_count;
  // The text as the race starts, before any finish: winners so far, then the places to be won, as
  // in "0/12".
  const char* counter;
  const char* round_name;
  // Round 0 may be raced on either of two courses, so the test accepts a match with any entry
  // here.
  std::vector<int> courses;  // the course it may be raced on
  // The end.
  std::vector<bool> died_lost;  // what player_died answered, death by death
  // Also decides the expected match state: LOST for the lost form, CLEARED otherwise.
  UI form;
  // The amount written on the screen before any tripling; what is paid can differ, as in the
  // tripled final, which shows 500 and pays 1500.
  int offered;
  // False in the rows where a bot takes the last place, since the screen then waits; a finish by
  // the player, the last death and the leave button open it at once.
  bool screen_at_once;  // else 1 s after the round ended
  // Coins and crowns are what the profile gains when the screen is closed or collected, not its
  // totals.
  int coins_paid;
  int crowns_paid;
  bool tutorial_stored;
};

}  // namespace

// Each row goes through the same order: win the earlier rounds, check the round's set-up, then
// deaths, bot finishes, the player's finish or the leave button, then the screen, the payment and
// the way back to the menu. In the first lost row twelve bots fill the twelve places of "0/12", so
// the round is lost without the player finishing, and closing the screen pays 25.
TEST_F(MatchTest, WholeRoundsEndWithTheirResultScreensAndPayments) {
  const std::vector<RoundCase> cases = {
      {"tutorial",
       false,
       0,
       4,
       0,
       true,
       false,
       false,
       0,
       "0/1",
       "Tutorial",
       {0},
       {false, false, false, false},
       UI::WIN,
       25,
       true,
       25,
       1,
       true},
      {"slots filled in round 0",
       true,
       0,
       0,
       12,
       false,
       false,
       false,
       15,
       "0/12",
       "Round 1",
       {1, 2},
       {},
       UI::LOST,
       25,
       false,
       25,
       0,
       true},
      {"first bot in the final",
       true,
       3,
       0,
       1,
       false,
       false,
       false,
       4,
       "0/1",
       "Final Round",
       {5},
       {},
       UI::LOST,
       300,
       false,
       300,
       0,
       true},
      {"player first in the final",
       true,
       3,
       0,
       0,
       true,
       false,
       false,
       4,
       "0/1",
       "Final Round",
       {5},
       {},
       UI::WIN,
       500,
       true,
       500,
       1,
       true},
      {"final won and tripled",
       true,
       3,
       0,
       0,
       true,
       false,
       true,
       4,
       "0/1",
       "Final Round",
       {5},
       {},
       UI::WIN,
       500,
       true,
       1500,
       3,
       true},
      {"out of lives in round 0",
       true,
       0,
       3,
       0,
       false,
       false,
       false,
       15,
       "0/12",
       "Round 1",
       {1, 2},
       {false, false, true},
       UI::LOST,
       25,
       true,
       25,
       0,
       true},
      {"left in round 1",
       true,
       1,
       0,
       2,
       false,
       true,
       false,
       11,
       "0/8",
       "Round 2",
       {3},
       {},
       UI::LOST,
       0,
       true,
       0,
       0,
       true},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    MatchWorld m;
    m.set_profile(c.tuto_done, 1000, 2);
    m.load();
    m.play();
    m.qualify_through(c.qualify_first);
    // Stops the test here if the race is not on, because the deaths and finishes below only mean
    // something during GO.
    ASSERT_EQ(m.state(), GameState::GO);

    EXPECT_EQ(m.bots->bot_count, c.bot_count);
    EXPECT_EQ(m.winners_text->text, c.counter);
    EXPECT_EQ(m.level_panel_ui->text_round->text, c.round_name);
    EXPECT_NE(std::find(c.courses.begin(), c.courses.end(), m.active_course()), c.courses.end())
        << "course " << m.active_course();
    EXPECT_EQ(m.match->get_current_level_index(), m.active_course());

    std::vector<bool> answers;
    for (int d = 0; d < c.deaths; ++d) {
      answers.push_back(m.match->player_died());
      std::vector<bool> icons(3, false);
      // With the tutorial done, the first death leaves 3 - 1 = 2 icons lit and the third leaves
      // none. In the tutorial the count stays at 3 through all four deaths.
      const int left = c.tuto_done ? 3 - (d + 1) : 3;
      for (int i = 0; i < left; ++i) icons[static_cast<std::size_t>(i)] = true;
      EXPECT_EQ(m.life_icons(), icons) << "after death " << d + 1;
      m.w.run_frames(1);
    }
    EXPECT_EQ(answers, c.died_lost);
    for (int b = 0; b < c.bot_finishes; ++b) {
      m.match->new_winner();
      m.w.run_frames(1);
    }
    if (c.player_finishes) m.match->player_finished_level();
    if (c.leave) m.tap("GlobalCanvas/GameplayUI/Go/Leave");

    // The state changes as soon as the round is decided, even in the rows where the screen is
    // still to come.
    EXPECT_EQ(m.state(), c.form == UI::LOST ? GameState::LOST : GameState::CLEARED);
    if (!c.screen_at_once) {
      // The two waits bracket the one second delay: closed after 0.9 s, open after 1.05 s.
      m.w.run_seconds(0.9f);
      EXPECT_FALSE(m.result_open()) << "the camera shows the last finisher first";
      m.w.run_seconds(0.15f);
    }
    ASSERT_TRUE(m.result_open());
    EXPECT_EQ(m.result->get_ui_type(), c.form);
    EXPECT_EQ(m.result_coins->text, "+" + std::to_string(c.offered));

    // Read while the screen is already open but before a button is pressed, so the differences
    // below count only what the button pays. A payment made on opening the screen would be missed
    // here and fail the row.
    const auto before = m.stored();
    if (c.tripled) {
      m.tap_collect();
      // The collect tap has to come first, as it is what requests the ad that `ad()` returns. The
      // reward is reported before the ad closes, and the last frame lets the game act on both
      // before the profile is read.
      play_ad_script(m.ad(),
                     {AdStep::LOADED, AdStep::FRAME, AdStep::REWARD, AdStep::CLOSED, AdStep::FRAME},
                     [&m] { m.w.run_frames(1); });
    } else {
      m.tap_close();
    }
    const auto after = m.stored();
    EXPECT_EQ(after.coins_count - before.coins_count, c.coins_paid);
    EXPECT_EQ(after.crowns_count - before.crowns_count, c.crowns_paid);
    EXPECT_EQ(after.tuto_done, c.tutorial_stored);

    // The payment was checked before this wait, so it does not depend on the return to the menu,
    // which takes time to complete.
    m.w.run_seconds(2.1f);
    EXPECT_EQ(m.screen(), Screen::MAINMENU);
    EXPECT_EQ(m.state(), GameState::INACTIVE);
    EXPECT_FALSE(m.result_open());
  }
}

// The tutorial counts as round -1 and is raced on course 0 without the progress strip. Winning it
// marks the stored profile, and the second visit in the same session has to pick that up and begin
// at round 0 without reloading the scene.
TEST_F(MatchTest, AfterTheTutorialTheNextVisitStartsRoundZero) {
  set_profile(false);
  load();
  play();
  EXPECT_TRUE(match->is_tutorial());
  EXPECT_EQ(match->get_current_round(), -1);
  EXPECT_EQ(active_course(), 0);
  EXPECT_FALSE(level_panel_ui->progress_object->active_self());
  run_to_go();
  match->player_finished_level();
  tap_close();
  w.run_seconds(1.1f);
  ASSERT_EQ(screen(), Screen::MAINMENU);

  play();
  EXPECT_FALSE(match->is_tutorial());
  EXPECT_EQ(match->get_current_round(), 0);
  EXPECT_TRUE(active_course() == 1 || active_course() == 2) << active_course();
  EXPECT_EQ(bots->bot_count, 15);
  EXPECT_EQ(level_panel_ui->text_round->text, "Round 1");
}

// The place is the number of bots already across the line plus one: three bots in round 0 give
// "4/12". Four bots in round 2 leave just the last of five places, so the player gets "5/5". The
// screen offers 60 coins, yet the stored 100 must stay as they are.
TEST_F(MatchTest, TheQualifiedScreenShowsThePlaceBehindTheBotsThatFinishedFirst) {
  struct Case {
    int round;
    int bots_first;
    const char* rank;
  };
  for (const Case& c :
       {Case{0, 3, "4/12"}, Case{1, 3, "4/8"}, Case{0, 0, "1/12"}, Case{2, 4, "5/5"}}) {
    SCOPED_TRACE(c.rank);
    MatchWorld m;
    m.set_profile(true, 100);
    m.load();
    m.play();
    m.qualify_through(c.round);
    for (int b = 0; b < c.bots_first; ++b) m.match->new_winner();
    m.match->player_finished_level();
    ASSERT_EQ(m.state(), GameState::CLEARED);
    EXPECT_EQ(m.result->get_ui_type(), UI::ROUND);
    EXPECT_EQ(m.result_rank->text, c.rank);
    EXPECT_EQ(m.result_title->text, "QUALIFIED!");
    EXPECT_EQ(m.result_coins->text, "+60");
    EXPECT_EQ(m.stored().coins_count, 100) << "the qualified screen pays nothing";
  }
}

// One bot finishes before the end, so the winner count has to stay at 1. It counts bots only: in
// the cleared case the player has finished as well and it is still 1.
TEST_F(MatchTest, FinishesAfterTheRoundHasEndedChangeNothing) {
  for (bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "CLEARED" : "LOST");
    MatchWorld m;
    m.set_profile(true);
    m.load();
    m.play();
    m.run_to_go();
    m.match->new_winner();
    if (cleared) {
      m.match->player_finished_level();
    } else {
      // Three deaths use up the three lives, which ends the round as LOST.
      for (int d = 0; d < 3; ++d) m.match->player_died();
    }
    const GameState end = m.state();
    const std::string counter = m.winners_text->text;
    const std::string coins_text = m.result_coins->text;
    // Taken after the end, because clearing a round may already have moved the number on; the late
    // finish by the player must not move it again.
    const int round = m.match->get_current_round();
    m.match->new_winner();
    m.match->player_finished_level();
    m.match->new_winner();
    EXPECT_EQ(m.state(), end);
    EXPECT_EQ(m.match->get_winners_count(), 1);
    EXPECT_EQ(m.winners_text->text, counter);
    EXPECT_EQ(m.result_coins->text, coins_text);
    EXPECT_EQ(m.match->get_current_round(), round);
    EXPECT_EQ(m.result->get_ui_type(), cleared ? UI::ROUND : UI::LOST);
  }
}

// Spends two lives and adds a winner first, so that the reset in the next round shows: the icons
// go from one to three and the counter restarts with the eight places of round 1.
TEST_F(MatchTest, EachRoundStartsWithThreeLivesAndAnEmptyCounter) {
  set_profile(true);
  load();
  play();
  run_to_go();
  match->player_died();
  match->player_died();
  match->new_winner();
  ASSERT_EQ(life_icons(), (std::vector<bool>{true, false, false}));
  match->player_finished_level();
  tap_next();
  EXPECT_EQ(state(), GameState::MATCHMAKING);
  EXPECT_EQ(match->get_lives(), 3);
  EXPECT_EQ(life_icons(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(winners_text->text, "0/8");
  EXPECT_EQ(active_course(), 3);
  EXPECT_EQ(level_panel_ui->text_round->text, "Round 2");
}

TEST_F(MatchTest, AFreshRoundWithoutMustLoadKeepsTheLoadedCourse) {
  set_profile(true);
  load();
  play();
  run_to_go();
  // Round 0 may load either of two courses, so the loaded one is remembered instead of being
  // written into the checks. Comparing the builder's address as well shows that the very same
  // course object stays in use.
  const int course = active_course();
  game::LevelBuilder* level = match->current_level.get();
  // Costs a life so that the three lives checked after the new round are a real reset.
  match->player_died();
  ASSERT_FALSE(match->get_must_load_level());
  // continue_after_fail: a new round on the course that is there, straight into the race.
  match->continue_after_fail();
  EXPECT_EQ(state(), GameState::GO);
  EXPECT_EQ(active_course(), course);
  EXPECT_EQ(match->current_level.get(), level);
  EXPECT_EQ(match->get_lives(), 3);
  // And a visit restarted in the middle of matchmaking races on it too.
  session->go_gameplay();
  EXPECT_EQ(active_course(), course);
  EXPECT_EQ(match->current_level.get(), level);
}

TEST_F(MatchTest, ACourseIndexPastTheLastCourseLoadsTheLastOne) {
  // Only four courses under the root: the final's course 5 is not there.
  courses[5]->transform().set_parent(nullptr);
  // Detaching has to happen before `load()`, since the match collects its courses from the root
  // then. The remaining indices are 0 to 3, so a request for 4 is brought down to 3.
  courses[4]->transform().set_parent(nullptr);
  set_profile(true);
  load();
  ASSERT_EQ(match->levels_objects.size(), 4u);
  play();
  qualify_through(2);  // round 2 wants course 4
  EXPECT_EQ(match->get_current_level_index(), 3);
  EXPECT_TRUE(courses[3]->active_self());
  EXPECT_EQ(match->current_level.get(), builders[3]);
}

// Five deaths are more than the three lives, so a tutorial that counted them would have ended the
// round.
TEST_F(MatchTest, DeathsInTheTutorialNeverCostALife) {
  set_profile(false);
  load();
  play();
  run_to_go();
  for (int d = 0; d < 5; ++d) EXPECT_FALSE(match->player_died());
  EXPECT_EQ(match->get_lives(), 3);
  EXPECT_EQ(state(), GameState::GO);
}

TEST_F(MatchTest, TheRoundIsPreparedOnTheCourseWithTheCameraOnTheFinish) {
  set_profile(true);
  load();
  play();
  ASSERT_EQ(state(), GameState::MATCHMAKING);
  const game::LevelBuilder& level = *match->current_level;
  EXPECT_EQ(level.get_elements().size(), 2u) << "the course is assembled";
  EXPECT_EQ(rig->get_target(), level.Finish_Position.get());
  EXPECT_TRUE(engine::approx(rig->transform().position(), level.Finish_Position->position()));
  EXPECT_EQ(rig->tr_camera->local_position(), (engine::Vec3{0, 0, -80}));
  EXPECT_TRUE(engine::approx(rig->transform().rotation(), engine::euler(40, 0, 0)));
  EXPECT_TRUE(level_panel->active_self());
  EXPECT_FALSE(ready_panel->active_self()) << "matchmaking follows at once";

  // Half a second in, the camera sets off towards the character.
  w.run_seconds(0.55f);
  EXPECT_EQ(rig->get_target(), &player->rigidbody->transform());
  EXPECT_FALSE(rig->slerp);
  EXPECT_FLOAT_EQ(rig->follow_speed, 0.3f);
  EXPECT_FLOAT_EQ(rig->transition_speed, 1.5f);
  EXPECT_EQ(rig->camera_target_pos, rig->camera_default_pos);

  w.run_seconds(4.5f);
  EXPECT_EQ(state(), GameState::COUNTDOWN);
  EXPECT_FALSE(matchmaking->game_object().active_self());
  EXPECT_TRUE(count_down_panel->active_self());
  EXPECT_TRUE(rig->slerp);
  EXPECT_FLOAT_EQ(rig->follow_speed, 0);
  EXPECT_TRUE(engine::approx(rig->camera_target_rot, engine::euler(25, 0, 0)));

  w.run_seconds(2.05f);
  EXPECT_EQ(state(), GameState::GO);
  EXPECT_TRUE(go_panel->active_self());
  EXPECT_TRUE(controls->game_object().active_self());
  EXPECT_FALSE(level_panel->active_self());
  EXPECT_FALSE(count_down_panel->active_self());
}

TEST_F(MatchTest, LeavingMidRoundLeavesNoDelayedCallToRestartTheRace) {
  // Left during matchmaking, during the countdown, and (through a second visit) during the
  // matchmaking of a restarted match: no call of the round that was left may move the match on.
  struct Case {
    const char* name;
    float leave_after;
  };
  // Matchmaking lasts 5 s and the countdown 2 s more, so 1 and 4.9 s fall in the first and 6 s in
  // the second.
  for (const Case& c : {Case{"in matchmaking", 1}, Case{"just before the countdown", 4.9f},
                        Case{"in the countdown", 6}}) {
    SCOPED_TRACE(c.name);
    MatchWorld m;
    m.set_profile(true, 100);
    m.load();
    m.play();
    m.w.run_seconds(c.leave_after);
    m.session->go_main_menu();
    ASSERT_EQ(m.state(), GameState::INACTIVE);
    // Added after leaving, so the states of the abandoned round are not in its list. The ten
    // seconds that follow outlast the full 7 s from play to race, and a leftover call that moved
    // the match would add a second name.
    auto& rec = m.w.make("Recorder").add_component<StateRecorder>();
    m.w.run_seconds(10);
    EXPECT_EQ(names(rec.seen), "INACTIVE");
    EXPECT_FALSE(m.match->game_object().active_self());
    EXPECT_FALSE(m.gameplay_ui->active_self());
    EXPECT_FALSE(m.controls->game_object().active_self());
    EXPECT_TRUE(m.menu->game_object().active_self());
    EXPECT_FALSE(m.result_open());
    EXPECT_EQ(m.stored().coins_count, 100);
  }
}

// Counted from the first play, the restart comes at 3 s, so the old matchmaking would end at 5 s
// and the new one ends at 8 s. The check at 5.5 s fails if the old call is still pending; those at
// 8.1, 9.6 and 10.2 s find the countdown, the countdown again and the race.
TEST_F(MatchTest, ARestartedMatchRunsItsOwnMatchmakingToTheEnd) {
  set_profile(true);
  load();
  play();
  w.run_seconds(3);
  session->go_gameplay();  // the first matchmaking would end 2 s from now
  w.run_seconds(2.5f);
  EXPECT_EQ(state(), GameState::MATCHMAKING);
  EXPECT_TRUE(matchmaking->game_object().active_self());
  w.run_seconds(2.6f);
  EXPECT_EQ(state(), GameState::COUNTDOWN);
  w.run_seconds(1.5f);
  EXPECT_EQ(state(), GameState::COUNTDOWN);
  w.run_seconds(0.6f);
  EXPECT_EQ(state(), GameState::GO);
}

TEST_F(MatchTest, AWholeMatchFromTheMenuToTheWinnerAndBack) {
  set_profile(true, 40, 0);
  load();
  // Added before play is pressed and given a frame, so the recorded run begins with INACTIVE.
  auto& rec = w.make("Recorder").add_component<StateRecorder>();
  w.run_frames(1);
  play();
  std::vector<int> raced;
  std::vector<std::string> panels;
  std::vector<std::string> ranks;
  for (int round = 0; round < 4; ++round) {
    panels.push_back(level_panel_ui->text_round->text);
    run_to_go();
    ASSERT_EQ(state(), GameState::GO) << "round " << round;
    raced.push_back(active_course());
    // A bot ahead in the final would take its only place and lose the match for the player. In the
    // other rounds it makes the player second, hence "2/12", "2/8" and "2/5".
    if (round < 3) match->new_winner();  // one bot ahead of the player; the final has one slot
    match->player_finished_level();
    ASSERT_EQ(state(), GameState::CLEARED) << "round " << round;
    // The frame also lets the recorder see CLEARED, which it could miss if the next button started
    // the following round straight away.
    w.run_frames(1);  // the player reads the screen before pressing on
    if (round < 3) {
      ranks.push_back(result_rank->text);
      tap_next();
    }
  }
  EXPECT_EQ(panels, (std::vector<std::string>{"Round 1", "Round 2", "Round 3", "Final Round"}));
  EXPECT_EQ(ranks, (std::vector<std::string>{"2/12", "2/8", "2/5"}));
  ASSERT_EQ(raced.size(), 4u);
  EXPECT_TRUE(raced[0] == 1 || raced[0] == 2) << raced[0];
  EXPECT_EQ((std::vector<int>{raced[1], raced[2], raced[3]}), (std::vector<int>{3, 4, 5}));
  for (auto* marker : markers) EXPECT_EQ(marker->sprite, sp_done);
  for (auto* arrow : arrows) EXPECT_EQ(arrow->color, engine::Color::white());

  ASSERT_EQ(result->get_ui_type(), UI::WIN);
  EXPECT_EQ(result_title->text, "WINNER!");
  // The number moves on with each cleared round, so after rounds 0 to 3 it stands at 4, one past
  // the final.
  EXPECT_EQ(match->get_current_round(), 4);
  tap_close();
  w.run_seconds(1.1f);
  EXPECT_EQ(screen(), Screen::MAINMENU);
  EXPECT_TRUE(menu->game_object().active_self());
  EXPECT_TRUE(coins->game_object().active_self());
  // 40 coins at the start plus 500 for the win; the three qualified screens added nothing.
  EXPECT_EQ(stored().coins_count, 540);
  EXPECT_EQ(stored().crowns_count, 1);

  const std::string round = "MATCHMAKING COUNTDOWN GO CLEARED";
  EXPECT_EQ(names(rec.seen),
            "INACTIVE " + round + " " + round + " " + round + " " + round + " INACTIVE");
}

TEST_F(MatchTest, ThePlayButtonStartsMatchmakingOnceTheCoverIsOpaque) {
  set_profile(true);
  load();
  play();
  run_to_go();
  // Pressed during a race, so GO turning into MATCHMAKING shows the moment the new match begins.
  // The first check relies on `fadeTime` being longer than 0.5 s.
  match->on_button_play();
  w.run_seconds(0.5f);
  EXPECT_EQ(state(), GameState::GO) << "still fading in";
  w.run_seconds(fade->fadeTime);
  EXPECT_EQ(state(), GameState::MATCHMAKING);
  EXPECT_TRUE(matchmaking->game_object().active_self());
}

TEST_F(MatchTest, ABrokenCourseSetUpIsReportedAndTheMatchGoesOn) {
  struct Case {
    const char* name;
    const char* error;
  };
  for (const Case& c : {Case{"no courses", "no courses under levels_root"},
                        Case{"no spawn points", "no spawn point for the player"},
                        Case{"no builder", "has no LevelBuilder"}}) {
    SCOPED_TRACE(c.name);
    MatchWorld m;
    const std::string name = c.name;
    // Breaks all six courses, so the outcome does not depend on which one round 0 picks.
    for (int i = 0; i < kCourses; ++i) {
      if (name == "no courses")
        m.courses[static_cast<std::size_t>(i)]->transform().set_parent(nullptr);
      if (name == "no spawn points") m.builders[static_cast<std::size_t>(i)]->spawn_points.clear();
      if (name == "no builder") m.w.scene.destroy(*m.builders[static_cast<std::size_t>(i)]);
    }
    m.set_profile(true);
    m.load();
    m.play();
    m.run_to_go();
    EXPECT_TRUE(m.w.logged(c.error));
    EXPECT_EQ(m.state(), GameState::GO);
  }
}

TEST_F(MatchTest, AMatchWithAPartLeftUnwiredStillRunsARoundToItsEnd) {
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*unwire)(GameplayController&);
    const char* error;  // logged once the round is prepared, or null
  };
  const Case cases[] = {
      {"no camera", [](GameplayController& g) { g.camera_controller = nullptr; }, nullptr},
      {"no bot roster", [](GameplayController& g) { g.bots_manager = nullptr; }, nullptr},
      {"no matchmaking screen", [](GameplayController& g) { g.matchmaking_controller = nullptr; },
       nullptr},
      {"no result screen", [](GameplayController& g) { g.level_complete_controller = nullptr; },
       nullptr},
      {"no player's character", [](GameplayController& g) { g.player_controller = nullptr; },
       "no player_controller to place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchWorld m;
    // Done before the scene loads, so the match is without the part from its first frame.
    c.unwire(*m.match);
    m.set_profile(true);
    m.load();
    m.play();
    m.run_to_go();
    EXPECT_EQ(m.state(), GameState::GO);
    if (c.error) {
      EXPECT_TRUE(m.w.logged(c.error));
    }
    m.match->on_button_leave();
    // Waits past the delay of the lost screen, so a call that comes late also has to cope with the
    // missing part.
    m.w.run_seconds(GameplayController::kLostScreenDelay + 0.1f);
    EXPECT_EQ(m.state(), GameState::LOST);
  }
}

TEST_F(MatchTest, TheRoundsLivesAndRewardsComeFromTheRoundTable) {
  game::RoundTable table;
  // Each round gives its bots, its places and its possible courses: {3, 2, {4}} shows up below as
  // three bots, "0/2" and course 4. The last entry is the final, so with two entries the second
  // win already opens the winner's form.
  table.rounds = {{3, 2, {4}}, {1, 1, {2}}};
  table.lives = 2;
  table.lost_rewards = {7, 9};
  table.round_coins = 11;
  table.win_coins = 13;
  const auto start = [&](MatchWorld& m) {
    m.match->round_table = table;
    m.set_profile(true);
    m.load();
    m.play();
    m.run_to_go();
  };
  {
    SCOPED_TRACE("qualified, then the final won");
    MatchWorld m;
    start(m);
    EXPECT_EQ(m.bots->bot_count, 3);
    EXPECT_EQ(m.winners_text->text, "0/2");
    EXPECT_EQ(m.active_course(), 4);
    // Two lives from the table light two of the three icons, and the third stays off.
    EXPECT_EQ(m.life_icons(), (std::vector<bool>{true, true, false}));
    m.match->player_finished_level();
    EXPECT_EQ(m.result->get_ui_type(), UI::ROUND);
    EXPECT_EQ(m.result_coins->text, "+11");
    m.tap_next();
    m.run_to_go();
    EXPECT_EQ(m.bots->bot_count, 1);
    EXPECT_EQ(m.winners_text->text, "0/1");
    EXPECT_EQ(m.active_course(), 2);
    m.match->player_finished_level();
    EXPECT_EQ(m.result->get_ui_type(), UI::WIN);
    EXPECT_EQ(m.result_coins->text, "+13");
  }
  {
    SCOPED_TRACE("out of lives in the first round");
    MatchWorld m;
    start(m);
    EXPECT_FALSE(m.match->player_died());
    EXPECT_TRUE(m.match->player_died());
    // Losing in the first round takes the first entry of `lost_rewards`, 7.
    EXPECT_EQ(m.match->get_coins_reward(), 7);
  }
}
