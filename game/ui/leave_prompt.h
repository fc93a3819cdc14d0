#pragma once
// Escape in a race asks before it gives the round up: a prompt over the race with a button that
// leaves (the race's own leave button does the leaving) and one that stays. A tap on the race's
// leave button still leaves at once, as on a phone.

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"

namespace game {

/// Opens the leave prompt on Escape while the race's leave button could be pressed.
class LeavePrompt : public engine::Behaviour {
 public:
  /// The race's leave button (what the prompt's confirmation presses).
  engine::Ref<engine::Button> leave_button;
  /// The prompt's panel (hidden until asked).
  engine::Ref<engine::GameObject> panel;
  /// The prompt's LEAVE button: gives the round up.
  engine::Ref<engine::Button> confirm_button;
  /// The prompt's STAY button: closes the prompt and the race goes on.
  engine::Ref<engine::Button> stay_button;

  /// Shows the prompt.
  void open();
  /// Hides it and presses the race's leave button, when that can still be pressed.
  void confirm();
  /// Hides it.
  void stay();
  /// Whether the prompt is up.
  bool is_open() const;

  /// Wires the prompt's two buttons and hides the panel.
  void awake() override;
  /// Escape opens or closes the prompt (not while a text field is edited); a race that ends
  /// under the open prompt closes it.
  void update() override;
};

}  // namespace game
