// The match recorder and the autopilot's menu hands on the small match scene of the flow tests:
// the pilot taps the real buttons, and the test makes racers finish and die by putting them into
// finish and obstacle volumes, so the recorder sees the real characters change state.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../game/flow/match_fixture.h"
#include "app/frame_loop.h"
#include "app/match_recorder.h"
#include "app/menu_pilot.h"
#include "app/run_report.h"

namespace {

/// The match scene with a finish volume and an obstacle volume on every course, a recorder and
/// a menu pilot, all on one frame loop.
struct RecordedMatch : MatchWorld {
  static constexpr engine::Vec3 kFinish{60, 1, 0};
  static constexpr engine::Vec3 kObstacle{-60, 1, 0};

  app::RunReport report;
  app::GameHandles handles;
  std::unique_ptr<app::MatchRecorder> recorder;
  std::unique_ptr<app::MenuPilot> pilot;
  app::HeadlessBackend backend;
  std::unique_ptr<app::FrameLoop> loop;

  explicit RecordedMatch(bool tuto_done, app::MenuPilot::Settings settings = {}) {
    set_profile(tuto_done);
    for (engine::GameObject* course : courses) {
      volume("FinishVolume", "Finish_Trigger", kFinish, *course);
      volume("ObstacleVolume", "Obstacle_Trigger", kObstacle, *course);
    }
    handles.match = *match;
    handles.result_screen = *result;
    handles.main_menu = menu->game_object();
    handles.play_button =
        w.scene.find("GlobalCanvas/MainMenu/Play")->get_component<engine::Button>();
    handles.leave_button =
        w.scene.find("GlobalCanvas/GameplayUI/Go/Leave")->get_component<engine::Button>();
    recorder = std::make_unique<app::MatchRecorder>(handles, report);
    pilot = std::make_unique<app::MenuPilot>(handles, *recorder, settings);
    loop = std::make_unique<app::FrameLoop>(w.scene, backend);
    loop->add(*pilot);
    loop->add(*recorder);
  }

  void volume(const std::string& name, const std::string& tag, engine::Vec3 at,
              engine::GameObject& parent) {
    engine::GameObject& g = w.make(name, &parent, at);
    g.set_tag(tag);
    auto& box = g.add_component<engine::BoxCollider>();
    box.set_size({4, 4, 4});
    box.set_is_trigger(true);
  }

  /// Runs frames until `pred` holds (true) or `seconds` of game time pass (false).
  bool run_until(const std::function<bool()>& pred, float seconds = 30) {
    const double end = w.scene.time().time_precise() + seconds;
    while (w.scene.time().time_precise() < end) {
      if (pred()) return true;
      loop->step();
    }
    return pred();
  }
  void run_for(float seconds) {
    run_until([] { return false; }, seconds);
  }
  bool racing() {
    return run_until([&] { return state() == game::GameState::GO; });
  }

  /// Puts a racer into a volume; the next physics step reports the contact.
  void put(game::PlayerController& pc, engine::Vec3 where) {
    pc.rigidbody->set_position(where);
    run_for(0.1f);
  }
  game::PlayerController& bot(int k) { return *bots->get_player_bots()[k]; }
  const app::MatchReport& match_report() const { return report.matches.back(); }
  const app::RoundReport& round(int r) const { return match_report().rounds[r]; }
};

}  // namespace

TEST(MatchRecorder, WritesDownFinishesPlacesDeathsAndWhatWasPaidRoundByRound) {
  app::MenuPilot::Settings settings;
  settings.seed = 7;
  RecordedMatch m(true, settings);
  ASSERT_TRUE(m.racing()) << "the pilot taps play on the main menu";
  EXPECT_EQ(m.report.matches.size(), 1u);
  EXPECT_EQ(m.match_report().seed, 7u);

  // Round 0: bot 3 finishes first, bot 5 dies and comes back, then the player finishes second.
  m.run_for(1);
  m.put(m.bot(3), RecordedMatch::kFinish);
  m.put(m.bot(5), RecordedMatch::kObstacle);
  m.run_for(2);
  m.put(*m.player, RecordedMatch::kFinish);
  ASSERT_EQ(m.state(), game::GameState::CLEARED);
  {
    const app::RoundReport& r = m.round(0);
    EXPECT_EQ(r.round, 0);
    EXPECT_TRUE(r.course == 1 || r.course == 2) << r.course;
    EXPECT_EQ(r.slots, 12);
    ASSERT_EQ(r.racers.size(), 16u);
    EXPECT_EQ(r.racers[0].name, "player");
    EXPECT_EQ(r.racers[4].name, "bot 4");
    EXPECT_EQ(r.racers[4].place, 1) << "bot index 3 is the fourth bot";
    EXPECT_EQ(r.racers[0].place, 2);
    ASSERT_TRUE(r.racers[0].finish_time && r.racers[4].finish_time);
    EXPECT_GT(*r.racers[0].finish_time, *r.racers[4].finish_time + 2);
    EXPECT_NEAR(*r.racers[4].finish_time, 1.0, 0.05) << "one second in, and the next step";
    EXPECT_EQ(r.racers[6].deaths, 1);
    EXPECT_EQ(r.racers[6].lives_lost, 0) << "bots have no lives to lose";
    EXPECT_FALSE(r.racers[6].finish_time);
    EXPECT_FALSE(r.racers[1].place);
    EXPECT_EQ(r.ending, "qualified");
    EXPECT_TRUE(r.length.has_value());
    EXPECT_NEAR(*r.start_time, 7, 0.1) << "5 s of matchmaking and 2 s of countdown";
  }
  ASSERT_TRUE(m.run_until([&] { return m.result_open(); }));
  m.run_for(0.1f);
  EXPECT_EQ(m.round(0).result_form, "ROUND");

  // The pilot taps next; in round 1 the bots take all eight slots before the player.
  ASSERT_TRUE(m.racing());
  ASSERT_EQ(m.match_report().rounds.size(), 2u);
  EXPECT_EQ(m.round(1).round, 1);
  EXPECT_EQ(m.round(1).course, 3);
  EXPECT_EQ(m.round(1).racers.size(), 12u);
  for (int k = 0; k < 8; ++k) m.put(m.bot(k), RecordedMatch::kFinish);
  EXPECT_EQ(m.state(), game::GameState::LOST);
  EXPECT_EQ(m.round(1).ending, "no_slot_left");
  EXPECT_EQ(m.round(1).racers[8].place, 8) << "the bot that took the last slot finished too";
  EXPECT_FALSE(m.round(1).racers[9].place);

  // The lost screen opens a second later; the pilot collects the 100 coins and goes back.
  ASSERT_TRUE(m.run_until([&] { return m.pilot->done(); }, 20));
  EXPECT_EQ(m.round(1).result_form, "LOST");
  EXPECT_EQ(m.round(1).coins_paid, 100);
  EXPECT_EQ(m.round(0).coins_paid, 0) << "the qualified screen pays nothing";
  EXPECT_EQ(m.match_report().coins_paid, 100);
  EXPECT_EQ(m.match_report().crowns_paid, 0);
  EXPECT_EQ(m.match_report().outcome, "lost");
  EXPECT_FALSE(m.match_report().tutorial);
  EXPECT_EQ(m.recorder->matches_finished(), 1);
}

TEST(MatchRecorder, TellsOutOfLivesFromGivingUpAndCountsLivesLost) {
  {
    RecordedMatch m(true);
    ASSERT_TRUE(m.racing());
    for (int d = 0; d < 2; ++d) {
      m.put(*m.player, RecordedMatch::kObstacle);
      m.run_for(1.5f);  // back on the spawn point a second later
    }
    m.put(*m.player, RecordedMatch::kObstacle);
    EXPECT_EQ(m.state(), game::GameState::LOST);
    const app::RacerReport& p = m.round(0).racers[0];
    EXPECT_EQ(p.deaths, 3);
    EXPECT_EQ(p.lives_lost, 3);
    EXPECT_EQ(m.round(0).ending, "out_of_lives");
  }
  {
    app::MenuPilot::Settings settings;
    settings.give_up_after = 3;
    RecordedMatch m(true, settings);
    ASSERT_TRUE(m.racing());
    m.put(*m.player, RecordedMatch::kObstacle);  // one life lost before the pilot gives up
    ASSERT_TRUE(m.run_until([&] { return m.state() == game::GameState::LOST; }, 10));
    EXPECT_EQ(m.pilot->rounds_left(), 1);
    const app::RacerReport& p = m.round(0).racers[0];
    EXPECT_EQ(p.deaths, 1);
    EXPECT_EQ(p.lives_lost, 1);
    EXPECT_EQ(m.round(0).ending, "left");
    ASSERT_TRUE(m.run_until([&] { return m.pilot->done(); }, 20));
    EXPECT_EQ(m.match_report().outcome, "left");
    EXPECT_EQ(m.match_report().coins_paid, 0) << "giving up pays nothing";
  }
}

TEST(MatchRecorder, TheTutorialIsAMatchOfOneRoundThatPaysCoinsAndACrown) {
  RecordedMatch m(false);
  ASSERT_TRUE(m.racing());
  m.put(*m.player, RecordedMatch::kObstacle);
  m.run_for(1.5f);
  m.put(*m.player, RecordedMatch::kFinish);
  ASSERT_TRUE(m.run_until([&] { return m.pilot->done(); }, 20));
  const app::MatchReport& match = m.match_report();
  EXPECT_TRUE(match.tutorial);
  ASSERT_EQ(match.rounds.size(), 1u);
  EXPECT_EQ(match.rounds[0].round, -1);
  EXPECT_EQ(match.rounds[0].course, 0);
  EXPECT_EQ(match.rounds[0].racers.size(), 1u);
  EXPECT_EQ(match.rounds[0].racers[0].deaths, 1);
  EXPECT_EQ(match.rounds[0].racers[0].lives_lost, 0) << "the tutorial takes no lives";
  EXPECT_EQ(match.rounds[0].racers[0].place, 1);
  EXPECT_EQ(match.rounds[0].ending, "won");
  EXPECT_EQ(match.rounds[0].result_form, "WIN");
  EXPECT_EQ(match.outcome, "won");
  EXPECT_EQ(match.coins_paid, 25);
  EXPECT_EQ(match.crowns_paid, 1);
  EXPECT_EQ(m.stored().coins_count, 250 + 25);
}

TEST(MenuPilot, PlaysTheMatchesAskedForWithOneSeedEach) {
  app::MenuPilot::Settings settings;
  settings.matches = 2;
  settings.seed = 40;
  settings.give_up_after = 1;
  RecordedMatch m(true, settings);
  ASSERT_TRUE(m.run_until([&] { return m.pilot->done(); }, 120));
  ASSERT_EQ(m.report.matches.size(), 2u);
  EXPECT_EQ(m.report.matches[0].seed, 40u);
  EXPECT_EQ(m.report.matches[1].seed, 41u);
  EXPECT_EQ(m.pilot->matches_started(), 2);
  EXPECT_EQ(m.state(), game::GameState::INACTIVE);
}
