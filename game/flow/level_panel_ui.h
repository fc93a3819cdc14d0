#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace game {

/// The round progress panel: the round's name and a row of round markers joined by arrows, the
/// rounds reached (the current one included) drawn as done.
class LevelPanelUI : public engine::Behaviour {
 public:
  /// The row of markers and arrows; hidden in the tutorial.
  engine::Ref<engine::GameObject> progress_object;
  /// Marker sprite of a round reached.
  engine::SpriteRef sp_done;
  /// Marker sprite of a round still ahead.
  engine::SpriteRef sp_undone;
  /// One marker per round, in round order.
  std::vector<engine::Ref<engine::Image>> img_rounds;
  /// Arrow i - 1 leads from marker i - 1 to marker i.
  std::vector<engine::Ref<engine::Image>> img_arrows;
  /// The round's name.
  engine::Ref<engine::Text> text_round;
  /// Colour of an arrow leading to a round still ahead.
  engine::Color color_inactive{0.5f, 0.5f, 0.5f, 1};

  /// Shows round `round` (-1 the tutorial, 0..3 the rounds).
  void set_round(int round);
};

}  // namespace game
