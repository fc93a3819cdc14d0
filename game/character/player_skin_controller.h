#pragma once

#include <vector>

#include "engine/scene/behaviour.h"
#include "game/character/skin.h"

namespace game {

/// Owns the skins of one body and shows the one with a given index.
class PlayerSkinController : public engine::Behaviour {
 public:
  /// The body's skins; the customization screen pairs the i-th with the i-th tile. Left empty,
  /// the first `init` fills it with every skin below this object, inactive ones included.
  std::vector<engine::Ref<Skin>> skins;

  /// Shows the skin(s) whose index is `skin_index` and hides every other.
  void init(int skin_index);
};

}  // namespace game
