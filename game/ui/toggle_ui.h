#pragma once
// One on/off option of the options panel, drawn as two alternative objects.

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace game {

/// An on/off toggle showing `go_on` or `go_off`; flipping it saves both options of the panel.
class ToggleUI : public engine::Behaviour {
 public:
  /// Shown while the toggle is on.
  engine::Ref<engine::GameObject> go_on;
  /// Shown while the toggle is off.
  engine::Ref<engine::GameObject> go_off;
  /// The toggle's value.
  bool is_on = false;

  /// Flips the value, shows it and has the options panel save both options (the button's target).
  void toggle();
  /// Sets and shows the value without saving.
  void set(bool on);

  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;

 private:
  void update_view();
};

}  // namespace game
