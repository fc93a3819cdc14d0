#pragma once
// Who is in the round and how it went: each racer's name and skin, its finishing place and time,
// and who is still running, leader first. It watches the match and the characters without
// changing either; the result screen's table and the watching view read it.

#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

class GameplayController;
class PlayerController;

/// One racer of the round.
struct RacerRecord {
  engine::Ref<PlayerController> racer;  ///< The character (null once its round is gone).
  std::string name;                     ///< "You" style display name.
  int skin = 0;                         ///< Skin index worn.
  bool is_player = false;               ///< The player's own character.
  int place = 0;                        ///< 1-based finishing place; 0 while not finished.
  float finish_time = 0;                ///< Seconds from the start to the finish.
  bool running = false;  ///< Racing (or coming back from a fall) at the race's last frame.
};

/// Follows the current round: reset each time the match starts a race, then updated every frame
/// (finishes are read from the characters' states, never reported to it).
class RaceStandings : public engine::Behaviour {
 public:
  /// The one tracker, published on awake.
  static inline engine::Ref<RaceStandings> instance;
  /// The match it follows.
  engine::Ref<GameplayController> match;

  void awake() override;
  /// Calls `catch_up`.
  void update() override;
  /// Reads what changed since the last frame: a race that started, racers that finished. A
  /// screen opened in the middle of a frame calls it to read this frame's finishes.
  void catch_up();

  /// The racers in start order (the player first).
  const std::vector<RacerRecord>& racers() const { return racers_; }
  /// The racers in finishing order, then those who did not finish in start order.
  std::vector<const RacerRecord*> by_finish() const;
  /// The qualification slots of the round followed.
  int slots() const { return slots_; }
  /// Seconds since the race started (0 before a race).
  float race_time() const;
  /// Racers that finished so far.
  int finished_count() const { return finished_; }
  /// Bots still racing, the one nearest the finish first.
  std::vector<PlayerController*> running_by_lead() const;
  /// While watching, finishes after the round was lost still count (a bot then stays at the
  /// finish in its finished state).
  void set_watching(bool watching) { watching_ = watching; }
  /// A bot's display name, by its place in the roster.
  static std::string bot_name(int index);

 private:
  void start_race();
  void read_finishes();
  void mark_running();
  void finish(RacerRecord& r);

  std::vector<RacerRecord> racers_;
  int slots_ = 0;
  int finished_ = 0;
  int bot_finishes_ = 0;  // bots counted as finished, never more than the slots they took
  double start_time_ = 0;
  bool racing_ = false;  // the match was in GO at the last update
  bool watching_ = false;
};

}  // namespace game
