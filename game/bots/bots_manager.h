#pragma once
// The bots of a round: created on the course's spawn points, released at the start signal,
// stopped at the end, destroyed when the next round is prepared.

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/scene/object_template.h"

namespace game {

class PlayerController;

/// Creates, releases and stops the computer-driven racers of a round.
class BotsManager : public engine::Behaviour {
 public:
  /// The racing character template; its root carries a `PlayerController`.
  engine::TemplateRef player_prefab;
  /// Number of bots the next `spawn_bots` creates.
  int bot_count = 5;

  /// Creates `bot_count` bots on spawn points 1… of the current course, as children of the
  /// match's scene object. A course with too few points gets the bots it has points for.
  void spawn_bots();
  /// Destroys the bots of the previous round that are still alive.
  void kill_bots();
  /// Releases every bot.
  void set_go();
  /// Stops every bot.
  void set_lost();

  /// The bots of the current round in spawn order (empty before the first spawn).
  const std::vector<engine::Ref<PlayerController>>& get_player_bots() const { return player_bots; }

 private:
  int random_skin();

  std::vector<engine::Ref<PlayerController>> player_bots;
  bool allocated = false;
};

}  // namespace game
