#pragma once

#include "engine/core/callbacks.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace game {

/// A selectable tile with content, cover and highlight layers, reporting taps to its owner.
class UIElement : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> objectContent;
  engine::Ref<engine::GameObject> objectCover;
  engine::Ref<engine::GameObject> objectHighlight;
  int index = -1;

  /// Highlights the tile or not.
  void setSelected(bool isSelected);
  /// Shows or hides the content layer.
  void showContent(bool b);
  /// Shows or hides the cover layer.
  void coverContent(bool cover);
  /// Deactivates the tile's own object.
  void hide();
  /// Activates the tile's own object.
  void show();
  /// Reports the tap to the owner's callback, if one is set (target of the tile's button).
  void onTap();
  const engine::MethodTable& methods() const override;

  bool get_highlighted() const { return isHighlighted; }
  /// Sets the tap callback (owners and subclasses).
  void set_callback(engine::CallbackWithParam cb) { callbackWithParam = std::move(cb); }

 protected:
  bool isHighlighted = false;
  engine::CallbackWithParam callbackWithParam;
};

}  // namespace game
