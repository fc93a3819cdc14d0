#pragma once
// The result screens' table: the round's racers in finishing order with skin icon, name and time,
// the qualified ones marked and the player's row highlighted; after the final, a podium of the
// first three. Filled from `RaceStandings` each time the result screen opens.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class PlayerSkinController;
class RaceStandings;

/// One row of the table.
struct ResultsRow {
  engine::Ref<engine::GameObject> row;   ///< Shown when there is a racer for it.
  engine::Ref<engine::Image> back;       ///< Tinted to highlight the player's row.
  engine::Ref<engine::Text> place;       ///< "1", "2", … or "-" for a racer out.
  engine::Ref<engine::Image> icon;       ///< The racer's skin picture.
  engine::Ref<engine::Text> name;        ///< The racer's name.
  engine::Ref<engine::Text> time;        ///< "12.34" seconds, "racing" or "out".
  engine::Ref<engine::GameObject> mark;  ///< Shown on a qualified racer's row.
};

/// One step of the podium.
struct PodiumStep {
  engine::Ref<engine::GameObject> step;  ///< Shown when there is a racer for it.
  engine::Ref<engine::Image> icon;       ///< The racer's skin picture.
  engine::Ref<engine::Text> name;        ///< The racer's name.
};

/// Fills the table (and the podium after the final) when its screen opens.
class ResultsTable : public engine::Behaviour {
 public:
  /// Where the round's racers come from.
  engine::Ref<RaceStandings> standings;
  /// The skin records (their tile pictures are the icons).
  engine::Ref<PlayerSkinController> skins;
  /// The rows, top to bottom, first column then second.
  std::vector<ResultsRow> rows;
  /// The podium: first, second, third.
  std::vector<PodiumStep> podium;
  /// The podium's parent, shown after a final only.
  engine::Ref<engine::GameObject> podium_object;
  /// Colours of a row and of the player's row.
  engine::Color row_color{1, 1, 1, 0.16f};
  engine::Color player_color{1, 0.78f, 0.16f, 0.85f};

  /// Refills the table unless held.
  void on_enable() override;
  /// Fills the table from the standings now.
  void refresh();
  /// While held, opening the screen keeps the table as it was (the watching view returns it).
  void hold(bool held) { held_ = held; }

  /// A finish time as the table writes it ("12.34").
  static std::string format_time(float seconds);

 private:
  bool held_ = false;
};

}  // namespace game
