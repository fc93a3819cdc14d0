#pragma once

#include "engine/scene/behaviour.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

namespace game {

/// A tab's button: its back image shows the active or the inactive sprite.
class UITabButton : public engine::Behaviour {
 public:
  /// The back image's sprite while the tab is selected.
  engine::SpriteRef backImageActive;
  /// The back image's sprite while another tab is selected.
  engine::SpriteRef backImageDeactive;
  /// The image whose sprite shows the tab's state.
  engine::Ref<engine::Image> imageBack;

  /// Shows the tab as selected or not.
  virtual void active(bool _active);
};

}  // namespace game
