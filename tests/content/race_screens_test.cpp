// The race's screens in the built game scene: the results table after a round the bots raced,
// and watching the rest of a round once the player is out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/platform/input.h"
#include "game/bots/bots_manager.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/race_standings.h"
#include "game/flow/results_table.h"
#include "game/flow/watch_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/options_ui.h"
#include "game/ui/pause_menu.h"
#include "game_fixture.h"

namespace {

using game::GameState;

/// The built game scene on a test world, with the taps and waits a round needs.
struct RaceGame : GameFixture {
  RaceGame() { build(); }

  /// Past the tutorial, into round 0's race, then `seconds` of racing with the player standing.
  void race(float seconds) {
    game::DataManager::instance().user_data.tuto_done = true;
    w.run_seconds(1.2f);
    ASSERT_NO_FATAL_FAILURE(start_match());
    w.run_seconds(seconds);
  }
  /// Gives the round up and waits for the result screen.
  void leave() {
    tap("GlobalCanvas/GameplayUI/Go/Leave");
    w.run_seconds(0.5f);
    ASSERT_TRUE(g.result->game_object().active_in_hierarchy());
  }
  std::vector<std::string> table_texts() const {
    std::vector<std::string> out;
    for (const game::ResultsRow& row : g.results_table->rows)
      if (row.row->active_self())
        out.push_back(row.place->text + " " + row.name->text + " " + row.time->text);
    return out;
  }
};

struct RaceWorld : ::testing::Test, RaceGame {};

TEST_F(RaceWorld, TheTableListsTheRoundInFinishingOrderWithThePlayerHighlighted) {
  race(54);  // round 0's first bots finish after some 50 s
  leave();
  // Counted once the round is given up (no slot is taken after that): a bot may still finish
  // in the frame that takes the tap.
  const int finished = g.match->get_winners_count();
  ASSERT_GT(finished, 0) << "some bots have finished";
  ASSERT_LT(finished, g.match->get_winners_max()) << "and slots are left";
  const auto& rows = g.results_table->rows;
  const int racers = 1 + g.bots->bot_count;
  int shown = 0, highlighted = 0, marked = 0;
  float last_time = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const game::ResultsRow& row = rows[static_cast<std::size_t>(i)];
    if (!row.row->active_self()) continue;
    ++shown;
    if (row.back->color == g.results_table->player_color) {
      ++highlighted;
      EXPECT_EQ(row.name->text, game::DataManager::instance().user_data.name);
      EXPECT_EQ(row.time->text, "out") << "the player left";
    }
    if (i < finished) {
      EXPECT_EQ(row.place->text, std::to_string(i + 1));
      const float t = std::stof(row.time->text);
      EXPECT_GE(t, last_time) << "finishing order";
      last_time = t;
      EXPECT_TRUE(row.mark->active_self()) << "a finish before the slots filled qualifies";
      ++marked;
    } else {
      EXPECT_EQ(row.place->text, "-");
      EXPECT_FALSE(row.mark->active_self());
      if (row.back->color != g.results_table->player_color) {
        EXPECT_EQ(row.time->text, "racing") << "a bot still on the course can still go through";
      }
    }
    EXPECT_TRUE(row.icon->sprite) << "every row has its racer's skin";
  }
  EXPECT_EQ(shown, racers);
  EXPECT_EQ(highlighted, 1);
  EXPECT_EQ(marked, finished);
  EXPECT_FALSE(g.results_table->podium_object->active_self()) << "a podium after the final only";
}

TEST_F(RaceWorld, OnceTheSlotsHaveFilledEveryoneWhoDidNotFinishIsOut) {
  race(0);
  // The player stands at the start while the bots take every slot.
  for (int s = 0; s < 120 && g.match->gameState() == GameState::GO; ++s) w.run_seconds(1);
  ASSERT_EQ(g.match->gameState(), GameState::LOST);
  w.run_seconds(1);
  ASSERT_EQ(g.match->get_winners_count(), g.match->get_winners_max());
  int out = 0;
  for (const std::string& row : table_texts()) {
    if (row.rfind("- ", 0) != 0) continue;  // a finisher
    EXPECT_EQ(row.substr(row.size() - 4), " out") << row;
    ++out;
  }
  EXPECT_EQ(out, 1 + g.bots->bot_count - g.match->get_winners_max());
}

TEST_F(RaceWorld, WatchingFollowsTheLeaderSwitchesAndReturnsTheResultAsItWasPayingNothing) {
  race(3);
  leave();
  const auto profile_before = game::DataManager::instance().user_data;
  const auto table_before = table_texts();
  ASSERT_TRUE(g.watch->watch_button->active_self()) << "bots are still running";
  tap("GlobalCanvas/GameplayUI/Result/Watch");
  ASSERT_TRUE(g.watch->watching());
  EXPECT_FALSE(g.result->game_object().active_self());
  EXPECT_TRUE(g.watch->bar->active_self());
  w.run_seconds(1);
  auto running = g.standings->running_by_lead();
  ASSERT_GE(running.size(), 2u);
  EXPECT_EQ(g.watch->watched(), running[0]) << "the leader first";
  EXPECT_EQ(g.camera_rig->get_target(), &running[0]->transform());
  EXPECT_NE(g.watch->bar_text->text.find("Watching"), std::string::npos);

  tap("GlobalCanvas/GameplayUI/Watching/Bar/Behind");
  running = g.standings->running_by_lead();
  EXPECT_EQ(g.watch->watched(), running[1]);
  EXPECT_EQ(g.camera_rig->get_target(), &running[1]->transform());
  tap("GlobalCanvas/GameplayUI/Watching/Bar/Ahead");
  EXPECT_EQ(g.watch->watched(), g.standings->running_by_lead()[0]);

  // The round goes on until its slots fill (or the watch time runs out).
  w.run_seconds(game::WatchController::kMaxWatchTime + 1);
  EXPECT_FALSE(g.watch->watching());
  EXPECT_TRUE(g.result->game_object().active_self());
  EXPECT_FALSE(g.watch->bar->active_self());
  EXPECT_EQ(table_texts(), table_before) << "the result screen comes back as it was";
  EXPECT_EQ(g.result->get_ui_type(), game::LevelCompleteUI::UI_TYPE::LOST);
  EXPECT_FALSE(g.result->has_paid());
  EXPECT_EQ(game::DataManager::instance().user_data, profile_before) << "watching pays nothing";
  for (const auto& bot : g.bots->get_player_bots()) {
    if (bot && bot->player_state == game::PlayerState::GO) {
      EXPECT_FALSE(bot->game_object().active_self()) << "the bots are out of the race again";
    }
  }
  EXPECT_EQ(g.match->gameState(), GameState::LOST);
}

TEST_F(RaceWorld, NoWatchingWhenNobodyIsLeftAndTheResultsButtonEndsAWatch) {
  race(3);
  leave();
  tap("GlobalCanvas/GameplayUI/Result/Watch");
  ASSERT_TRUE(g.watch->watching());
  tap("GlobalCanvas/GameplayUI/Watching/Results");
  EXPECT_FALSE(g.watch->watching());
  EXPECT_TRUE(g.result->game_object().active_self());
  // Leaving the result screen for the main menu puts the button away.
  tap("GlobalCanvas/GameplayUI/Result/Close");
  w.run_seconds(2.5f);
  EXPECT_FALSE(g.watch->can_watch());
}

// OK and WATCH stand side by side, apart and centred together while WATCH is offered (WATCH
// stood against the screen's right edge beside a centred OK); OK goes back to the middle alone.
TEST_F(RaceWorld, WhileWatchIsOfferedOkAndWatchStandCentredSideBySide) {
  race(3);
  leave();
  ASSERT_TRUE(g.watch->watch_button->active_self());
  auto rect_of = [&](const char* path) {
    engine::GameObject* go = w.scene.find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->get_component<engine::RectTransform>()->screen_rect() : engine::Rect{};
  };
  const engine::Rect screen = rect_of("GlobalCanvas/GameplayUI/Result");
  const engine::Rect ok = rect_of("GlobalCanvas/GameplayUI/Result/Close");
  const engine::Rect watch = rect_of("GlobalCanvas/GameplayUI/Result/Watch");
  EXPECT_LE(ok.x_max(), watch.x) << "OK left of WATCH, apart";
  EXPECT_NEAR((ok.x + watch.x_max()) / 2, screen.center().x, 1.0f) << "centred together";
  EXPECT_GE(ok.x, screen.x);
  EXPECT_LE(watch.x_max(), screen.x_max());
  // Once there is nothing left to watch, OK stands in the middle again.
  tap("GlobalCanvas/GameplayUI/Result/Close");
  w.run_seconds(2.5f);
  ASSERT_FALSE(g.watch->can_watch());
  EXPECT_FALSE(g.watch->watch_button->active_self());
  EXPECT_NEAR(g.watch->close_button->anchored_position().x, g.watch->close_alone_x, 1e-3f);
}

/// A delayed call of its own, to watch the scene's timers.
class Probe : public engine::Behaviour {
 public:
  int pings = 0;
  void ping() { ++pings; }
  const engine::MethodTable& methods() const override {
    static const auto table =
        engine::MethodTable::of<Probe>(Behaviour::methods(), {{"ping", &Probe::ping}});
    return table;
  }
};

/// Where every racer of the round stands, and the game clock.
struct RaceSnapshot {
  std::vector<engine::Vec3> positions;
  double time = 0;
  std::size_t pending_calls = 0;
  friend bool operator==(const RaceSnapshot&, const RaceSnapshot&) = default;
};

RaceSnapshot snapshot(RaceGame& r) {
  RaceSnapshot s;
  s.positions.push_back(r.g.player->transform().position());
  for (const auto& bot : r.g.bots->get_player_bots())
    if (bot) s.positions.push_back(bot->transform().position());
  s.time = r.w.scene.time().time_precise();
  s.pending_calls = r.w.scene.pending_call_count();
  return s;
}

/// Presses and releases `k` within one frame.
void press(RaceGame& r, engine::Key k) {
  auto& in = r.w.scene.service<engine::Input>();
  in.press_key(k);
  in.release_key(k);
  r.w.run_frames(1);
}

TEST(RacePause, PausingStopsGameTimeAndResumingGoesOnWithTheSameRace) {
  std::vector<engine::Vec3> straight_end;
  {
    RaceGame straight;
    engine::random().set_seed(11);
    straight.race(6);
    // The Escape frame of the paused run still moves (the menu opens in its update); the frame
    // that hears the tap on RESUME began paused.
    straight.w.run_frames(1);
    straight.w.run_seconds(4);
    straight_end = snapshot(straight).positions;
  }
  RaceGame r;
  engine::random().set_seed(11);
  r.race(6);
  Probe& probe = r.w.make("Probe").add_component<Probe>();
  probe.invoke("ping", 0.5f);
  press(r, engine::Key::ESCAPE);
  ASSERT_TRUE(r.g.pause_menu->is_open());
  ASSERT_TRUE(r.w.scene.paused());
  const RaceSnapshot paused = snapshot(r);
  ASSERT_GT(paused.pending_calls, 0u) << "a delayed call is waiting";
  r.w.run_frames(5 * 60);  // 5 s of paused frames
  EXPECT_EQ(snapshot(r), paused) << "nothing moves, no clock runs, no delayed call fires";
  EXPECT_EQ(probe.pings, 0);
  EXPECT_EQ(r.g.match->gameState(), GameState::GO);
  r.tap("GlobalCanvas/LeavePrompt/Card/Stay");
  EXPECT_FALSE(r.w.scene.paused());
  EXPECT_FALSE(r.g.pause_menu->is_open());
  r.w.run_seconds(4);
  EXPECT_EQ(probe.pings, 1) << "and fires once game time goes on";
  EXPECT_EQ(snapshot(r).positions, straight_end) << "the same race as one never paused";
}

TEST_F(RaceWorld, ThePauseButtonTheFocusAndThePauseKeyOpenTheMenuAndOptionsOpenOverIt) {
  race(1);
  tap("GlobalCanvas/GameplayUI/Go/Pause");
  ASSERT_TRUE(w.scene.paused());
  tap("GlobalCanvas/LeavePrompt/Card/Options");
  w.run_frames(30);
  EXPECT_TRUE(g.options->game_object().active_self()) << "the options panel opens over the menu";
  press(*this, engine::Key::ESCAPE);  // closes the options panel, not the menu
  w.run_frames(30);
  EXPECT_FALSE(g.options->game_object().active_self()) << "its fade runs in the paused game";
  EXPECT_TRUE(g.pause_menu->is_open());
  press(*this, engine::Key::PAUSE);
  EXPECT_FALSE(w.scene.paused());

  w.scene.service<engine::Input>().note_focus_lost();
  w.run_frames(1);
  EXPECT_TRUE(g.pause_menu->is_open()) << "a window that loses the focus pauses the race";
  tap("GlobalCanvas/LeavePrompt/Card/Leave_Confirm");
  EXPECT_FALSE(w.scene.paused());
  EXPECT_EQ(g.match->gameState(), GameState::LOST);
}

}  // namespace
