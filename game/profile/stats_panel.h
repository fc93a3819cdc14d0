#pragma once
// The stats panel the main menu opens: matches played, wins, how far the matches went and each
// course's best time, read from `PersonalBests` each time it opens.

#include <vector>

#include "engine/animation/clip_player.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/text.h"

namespace game {

/// One course's line of the panel.
struct StatsCourseRow {
  engine::Ref<engine::GameObject> row;  ///< Shown when there is a course for it.
  engine::Ref<engine::Text> name;       ///< The course's name.
  engine::Ref<engine::Text> time;       ///< Its best time ("31.52"), or "-" before a finish.
};

/// The panel on its own object; `show()` fills it and activates it, `hide()` fades it out while the
/// block screen keeps touches away.
class StatsPanel : public engine::Behaviour {
 public:
  /// Matches played.
  engine::Ref<engine::Text> text_matches;
  /// Matches won.
  engine::Ref<engine::Text> text_wins;
  /// Matches that reached round 2, round 3 and the final, in that order.
  std::vector<engine::Ref<engine::Text>> text_rounds;
  /// The courses' lines, in the match's course order.
  std::vector<StatsCourseRow> courses;
  /// The panel's clip player, holding "Fadeout_canvas_fast".
  engine::Ref<engine::ClipPlayer> animation;

  /// Fills the panel from the stats and activates it.
  void show();
  /// Raises the block screen and plays the fade-out clip; its end lowers the block and hides the
  /// panel.
  void hide();
  /// Deactivates the panel and lowers the block screen (called by the fade-out clip's end).
  void fadeout_ended();
  /// Writes the stats as they stand into the labels.
  void refresh();

  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;
};

}  // namespace game
