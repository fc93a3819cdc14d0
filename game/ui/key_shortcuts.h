#pragma once
// Keyboard shortcuts for the screens: Escape presses the screen's way back and Enter its main
// button. A gamepad's B arrives as Escape; its start (the Pause key) presses the main button too,
// except in a race, where it belongs to the pause menu.

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"

namespace game {

class PauseMenu;

/// Clicks the first button of a list that a tap could press when its key goes down.
class KeyShortcuts : public engine::Behaviour {
 public:
  /// Pressed by Escape: the first one that is shown, interactable and not covered by anything
  /// drawn over its centre (an overlay's backdrop hides the screen under it from the keys too).
  std::vector<engine::Ref<engine::Button>> back_buttons;
  /// Pressed by Enter, by the same rule.
  std::vector<engine::Ref<engine::Button>> main_buttons;
  /// The pause menu, which takes the pause key in a race.
  engine::Ref<PauseMenu> pause_menu;

  /// The keys also work the pause menu and the panels it opens.
  void awake() override;

  /// The button a key would press now (null: none can be).
  engine::Button* first_pressable(const std::vector<engine::Ref<engine::Button>>& buttons) const;
  /// Whether a tap at the button's centre would reach it now.
  static bool pressable(const engine::Button& button);

  /// Presses the buttons of the keys that went down this frame (none while a text field is
  /// edited, where Enter ends the edit instead).
  void update() override;
};

}  // namespace game
