#pragma once
// The report of a run: what was played, match by match and round by round, and the profile
// before and after. Written as JSON (schema in app/README.md); for a given seed, flags and script
// the text is the same byte for byte, headless or in a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/json.h"

namespace app {

/// One racer of a round.
struct RacerReport {
  /// "player", or "bot N" (N from 1, in spawn order).
  std::string name;
  /// Skin index worn.
  int skin = 0;
  /// Seconds from the start signal to crossing the finish; none when it did not finish.
  std::optional<double> finish_time;
  /// Place among the finishers, from 1; none when it did not finish.
  std::optional<int> place;
  /// Times it touched an obstacle while racing.
  int deaths = 0;
  /// Lives those deaths cost (the player's outside the tutorial; bots have none to lose).
  int lives_lost = 0;
  /// The longest time it raced without getting 1.5 m away from one spot, in seconds: a racer
  /// stuck on the course shows here.
  double longest_stall = 0;
};

/// One round of a match.
struct RoundReport {
  /// Round index: -1 for the tutorial, 0 to 3.
  int round = 0;
  /// Index of the course under the match's course root.
  int course = -1;
  /// Qualification slots.
  int slots = 0;
  /// Game seconds into the match when the start signal came; none when it never came.
  std::optional<double> start_time;
  /// Seconds from the start signal to the end of the race; none when the race did not end.
  std::optional<double> length;
  /// How the race ended for the player: "qualified", "won", "no_slot_left", "out_of_lives",
  /// "left", or none when it did not end.
  std::optional<std::string> ending;
  /// The form of the result screen: "LOST", "ROUND" or "WIN"; none when it never opened.
  std::optional<std::string> result_form;
  /// Coins paid into the profile from the round's start to the next round (or the return to
  /// the menu).
  int coins_paid = 0;
  /// Crowns paid into the profile over the same stretch.
  int crowns_paid = 0;
  /// The player first, then the bots in spawn order.
  std::vector<RacerReport> racers;
};

/// One match: from the play button to the return to the main menu.
struct MatchReport {
  /// Index of the match in the run, from 0.
  int index = 0;
  /// The seed the random source was set to at its start; none when it went on from the match
  /// before (scripted runs seed once, at start-up).
  std::optional<std::uint64_t> seed;
  /// Whether it was the tutorial.
  bool tutorial = false;
  /// "won", "lost", "left", or "unfinished" when the run ended first.
  std::string outcome = "unfinished";
  /// Coins paid over its rounds.
  int coins_paid = 0;
  /// Crowns paid over its rounds.
  int crowns_paid = 0;
  /// Its rounds in the order played (the tutorial's one round, or up to four).
  std::vector<RoundReport> rounds;
};

/// The whole run.
struct RunReport {
  /// The run's seed.
  std::uint64_t seed = 1;
  /// "autopilot", "script" or "none".
  std::string input = "none";
  /// The script file, when one was played.
  std::optional<std::string> script;
  /// Frames run.
  long frames = 0;
  /// The game time those frames added up to, in seconds.
  double simulated_seconds = 0;
  /// Why the run ended: "work_done", "limit", "closed", "quit", "failed".
  std::string end = "limit";
  /// The stored profile record before the run.
  engine::Json profile_before;
  /// The stored profile record after it.
  engine::Json profile_after;
  /// The matches in the order played.
  std::vector<MatchReport> matches;
};

/// Seconds rounded to the millisecond, so the report shows 41.667 and not a float's tail.
double report_seconds(double seconds);

/// The report as JSON (the schema of app/README.md).
engine::Json to_json(const RunReport& report);
/// The report as text: indented JSON and a final newline.
std::string report_text(const RunReport& report);

}  // namespace app
