#pragma once
// Keyboard shortcuts for the screens: Escape presses the screen's way back (or, in a race, the
// leave button that opens the leave prompt) and Enter its main button. A gamepad's B and start
// arrive as those keys.

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"

namespace game {

/// Clicks the first button of a list that a tap could press when its key goes down.
class KeyShortcuts : public engine::Behaviour {
 public:
  /// Pressed by Escape: the first one that is shown, interactable and not covered by anything
  /// drawn over its centre (an overlay's backdrop hides the screen under it from the keys too).
  std::vector<engine::Ref<engine::Button>> back_buttons;
  /// Pressed by Enter, by the same rule.
  std::vector<engine::Ref<engine::Button>> main_buttons;

  /// The button a key would press now (null: none can be).
  engine::Button* first_pressable(const std::vector<engine::Ref<engine::Button>>& buttons) const;
  /// Whether a tap at the button's centre would reach it now.
  static bool pressable(const engine::Button& button);

  /// Presses the buttons of the keys that went down this frame (none while a text field is
  /// edited, where Enter ends the edit instead).
  void update() override;
};

}  // namespace game
