#pragma once

#include "engine/scene/behaviour.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace game {

/// A tab's button: its back image shows the active or the inactive sprite.
class UITabButton : public engine::Behaviour {
 public:
  engine::SpriteRef backImageActive;
  engine::SpriteRef backImageDeactive;
  engine::Ref<engine::Image> imageBack;

  /// Shows the tab as selected or not.
  virtual void active(bool _active);
};

}  // namespace game
