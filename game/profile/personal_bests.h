#pragma once
// The player's stats while the game runs: the result screen reports each round's end to it, the
// stats panel reads it, and every change is written beside the profile at once.

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/profile/player_stats.h"

namespace game {

/// How a round ended, as the result screen reports it.
struct RoundEnd {
  /// The course raced, by its index in `PersonalBests::course_names` (-1: none known).
  int course = -1;
  /// The player's finish time in seconds; none when the player did not finish.
  std::optional<float> finish_seconds;
  /// The round of the match, 0 to 3 (ignored for the tutorial).
  int round = 0;
  /// The tutorial's round, which is no match: only its time is kept.
  bool tutorial = false;
  /// The match ended with this round (lost, left or won).
  bool match_over = false;
  /// The match was won (the final cleared).
  bool won = false;
};

/// What a finish did to the course's best, for the result screen.
struct FinishRecord {
  /// The round's time, in hundredths of a second.
  int time = 0;
  /// The best kept before this round, if the course had one.
  std::optional<int> previous_best;
  /// The time beat the course's best (a first finish has none to beat).
  bool new_best = false;
};

/// The one keeper of the player's stats, loaded from the store on awake.
class PersonalBests : public engine::Behaviour {
 public:
  /// The keeper of the scene, or null when none has been created.
  static inline engine::Ref<PersonalBests> instance;

  /// The courses' names, by the match's course index; the best times are kept by name, so a
  /// course keeps its best when the course list is reordered.
  std::vector<std::string> course_names;

  /// Publishes `instance` and loads the stats.
  void awake() override;

  /// The stats as they stand.
  const PlayerStats& stats() const { return stats_; }
  /// The name of course `index`, or "" for one out of the list.
  std::string course_name(int index) const;
  /// Counts a round's end (the finish time against the course's best; the match, when it is
  /// over) and saves once. Returns what the finish did, when the player finished on a known course.
  std::optional<FinishRecord> record(const RoundEnd& end);

 private:
  PlayerStats stats_;
};

}  // namespace game
