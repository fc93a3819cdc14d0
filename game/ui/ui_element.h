#pragma once

#include "engine/core/callbacks.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace game {

/// A selectable tile with content, cover and highlight layers, reporting taps to its owner.
class UIElement : public engine::Behaviour {
 public:
  /// The layer with what the tile shows (may be empty).
  engine::Ref<engine::GameObject> objectContent;
  /// The layer drawn over the content to cover it (may be empty).
  engine::Ref<engine::GameObject> objectCover;
  /// The layer shown while the tile is selected (may be empty).
  engine::Ref<engine::GameObject> objectHighlight;
  /// The tile's place among its owner's tiles (-1: not set).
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
  /// Names callable by buttons and clips ("onTap", "hide", "show").
  const engine::MethodTable& methods() const override;

  /// Whether the tile is selected.
  bool get_highlighted() const { return isHighlighted; }
  /// Sets the tap callback (owners and subclasses).
  void set_callback(engine::CallbackWithParam cb) { callbackWithParam = std::move(cb); }

 protected:
  /// Whether the tile is selected (the last `setSelected`).
  bool isHighlighted = false;
  /// Called with the tile itself on a tap; empty: taps go nowhere.
  engine::CallbackWithParam callbackWithParam;
};

}  // namespace game
