#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

class UI3DPanel;

/// The main menu: a panel of buttons over the 3D character preview, with the coin counter.
class MainMenuController : public engine::Behaviour {
 public:
  /// The 3D character preview behind the menu.
  engine::Ref<UI3DPanel> ui3dpanel;

  /// Opens the menu: preview at its middle-high framing and shown, panel active, counter shown.
  void show();
  /// Closes the menu and its preview; the coin counter stays as it is.
  void hide();
  /// Names callable by buttons.
  const engine::MethodTable& methods() const override;
};

}  // namespace game
