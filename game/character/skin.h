#pragma once

#include "engine/scene/behaviour.h"
#include "engine/ui/sprite.h"

namespace game {

/// The record on the root of one skin model: which skin it is, its price and its picture.
class Skin : public engine::Behaviour {
 public:
  /// The skin's number (0 to 23): what the profile stores and the customization tiles report.
  int index = 0;
  /// A price per skin; the shop prices by tier instead, so nothing reads it.
  int price = 0;
  /// The picture on the skin's tile in the customization screen.
  engine::SpriteRef sprite;
};

}  // namespace game
