#pragma once
// What a skin looks like when it is drawn: the body's colours and pattern, the hands and feet,
// and what it wears on its head. Plain data, so content can describe the 24 skins in a table.

#include <array>

#include "engine/core/math.h"
#include "engine/render/material.h"

namespace game {

/// Something worn on the head (NONE: a bare head); each is built from a few simple shapes.
enum class Accessory { NONE, CAP, CROWN, HORNS, EARS, HALO, ANTENNA, TOP_HAT, BOW };

/// The look of one skin.
struct SkinLook {
  /// Colour of the body.
  engine::Color body{0.95f, 0.55f, 0.2f, 1};
  /// Pattern laid over the body's colour.
  engine::Pattern pattern = engine::Pattern::NONE;
  /// Colour of the pattern (its alpha is how strongly it covers the body's colour).
  engine::Color pattern_color = engine::Color::white();
  /// How fine the pattern is: its repeats per unit of the body.
  float pattern_scale = 4;
  /// Colour of the hands and feet.
  engine::Color limbs{0.25f, 0.25f, 0.3f, 1};
  /// What it wears on its head.
  Accessory accessory = Accessory::NONE;
  /// Colour of what it wears.
  engine::Color accessory_color{1.0f, 0.82f, 0.2f, 1};

  /// The game's 24 skins in skin-index order: 0 to 11 plain colours and simple patterns, 12 to
  /// 23 the rarer patterns and the accessories.
  static const std::array<SkinLook, 24>& catalogue();
};

}  // namespace game
