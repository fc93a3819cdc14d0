#pragma once
// The player's personal bests and match history, kept in the key-value store beside the profile
// under a key of their own (the profile record keeps exactly its own members).

#include <array>
#include <map>
#include <optional>
#include <string>

#include "engine/storage/key_value_store.h"

namespace game {

/// Each course's best finish time and the matches played, the rounds they reached and the wins.
struct PlayerStats {
  /// The store key the stats live under.
  static constexpr const char* kKey = "player_stats";
  /// Rounds of a match: 0 is the first, 3 the final.
  static constexpr int kRounds = 4;
  /// The longest time kept as a best (a day): anything longer is damage, not a race.
  static constexpr int kMaxCentiseconds = 24 * 3600 * 100;

  /// Matches ended (lost, left or won); the tutorial is not a match.
  int matches_played = 0;
  /// Matches won (the final round cleared).
  int wins = 0;
  /// `rounds_reached[k]`: matches that got as far as round k (entry 0 counts every match).
  std::array<int, kRounds> rounds_reached{};
  /// Best finish time per course name, in hundredths of a second (the times the screens show).
  std::map<std::string, int> best_times;

  /// Reads the stats from `store`. Missing, they are empty (nothing is written); a damaged member
  /// (a count that is not a whole number from 0 up, a time that is not a positive number of
  /// seconds up to a day, a value that is not a JSON object) is mended to its default and every
  /// repair named in one log warning; text the parser refuses is read member by member; a store
  /// that cannot be read gives empty stats with one error line.
  static PlayerStats load(engine::KeyValueStore& store);
  /// The stored form: {"matches_played":3,"wins":1,"rounds_reached":[3,2,1,1],
  /// "best_times":{"Candy Causeway":31.52}}.
  std::string to_json() const;
  /// Writes the stats to `store`; false (logged once until a save works again) when the store
  /// refuses.
  bool save(engine::KeyValueStore& store) const;

  /// The best time of `course` in hundredths of a second, if it has one.
  std::optional<int> best(const std::string& course) const;
  /// Keeps `centiseconds` as the best of `course` when it beats the one kept (or there is none);
  /// true when it does. A tie is no new best.
  bool record_time(const std::string& course, int centiseconds);
  /// Counts a match that ended in `last_round` (0 to 3), won or not.
  void record_match(int last_round, bool won);

  /// `seconds` as the hundredths the screens show (rounded to the nearest).
  static int to_centiseconds(float seconds);
  /// A time of hundredths as the results table writes it: "31.52" (seconds, also past a minute).
  static std::string format(int centiseconds);

  bool operator==(const PlayerStats&) const = default;
};

}  // namespace game
