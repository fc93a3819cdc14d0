#pragma once
// Watches the match after every frame and writes down what happened: each match and round, the
// racers' finishes, places and deaths, the result form and what was paid into the profile.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame_loop.h"
#include "app/game_handles.h"
#include "app/run_report.h"
#include "engine/scene/object.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/profile/data_manager.h"

namespace app {

/// The profile owner's record as the report shows it.
engine::Json profile_json();
/// `profile` as the report shows it.
engine::Json profile_json(const game::DataManager::UserData& profile);

/// Fills a RunReport's matches from what it sees after each frame tick.
class MatchRecorder : public FrameClient {
 public:
  /// Records into `report` (which outlives the recorder) through `game`.
  MatchRecorder(GameHandles game, RunReport& report) : game_(std::move(game)), report_(report) {}

  /// The seed the next match starts from (the autopilot re-seeds before each); none: the match
  /// goes on with the random sequence as it is.
  void set_next_match_seed(std::optional<std::uint64_t> seed) { next_seed_ = seed; }

  /// Compares the match, its racers and the profile with the last frame and writes down what
  /// changed: matches and rounds opening and closing, finishes, deaths, stalls and payments.
  void after_tick(engine::Scene& scene) override;
  /// Closes what is still open when the run ends (the match stays "unfinished").
  void finish();

  /// The player gave the current round up (the autopilot tapped the leave button).
  void note_left() { left_ = true; }

  /// Matches that have gone back to the main menu.
  int matches_finished() const { return matches_finished_; }
  /// Whether a match is being played.
  bool in_match() const { return in_match_; }
  /// Seconds the current race has run, or 0 outside a race.
  double race_seconds(const engine::Scene& scene) const;
  /// The report being filled.
  const RunReport& report() const { return report_; }

 private:
  struct Racer {
    engine::Ref<game::PlayerController> character;
    game::PlayerState last = game::PlayerState::INACTIVE;
    bool player = false;
    engine::Vec3 anchor{0, 0, 0};  // where its current stall began
    double anchor_time = -1;       // when; below 0 while it is not racing
  };

  void begin_match(double now);
  void end_match();
  void begin_round(engine::Scene& scene);
  void end_race(engine::Scene& scene, game::GameState now);
  void watch_racers(engine::Scene& scene, double now);
  /// Keeps the racer's longest stall up to date.
  void watch_stall(Racer& tracked, RacerReport& out, const game::PlayerController& pc, double now);
  RoundReport* round();

  GameHandles game_;
  RunReport& report_;
  std::optional<std::uint64_t> next_seed_;
  game::GameState last_state_ = game::GameState::INACTIVE;
  bool in_match_ = false;
  bool in_round_ = false;
  bool race_running_ = false;
  bool left_ = false;
  double match_start_ = 0;
  double race_start_ = 0;
  int last_lives_ = 0;
  int last_coins_ = 0;
  int last_crowns_ = 0;
  int matches_finished_ = 0;
  std::vector<Racer> racers_;
};

}  // namespace app
