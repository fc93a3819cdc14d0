#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/character/virtual_stick.h"

namespace game {

/// The gameplay controls as the match and the character see them: the stick, the jump button's
/// pressed flag, and one switch that shows or hides the whole control set.
class PlayerInput : public engine::Behaviour {
 public:
  /// The on-screen stick.
  engine::Ref<VirtualStick> virtual_stick;

  /// Raises or lowers the jump flag (the target of the on-screen jump button; a press passes true).
  void on_fire_button(bool active);
  /// Turns the controls on or off: clears the jump flag, switches the stick, shows or hides the
  /// controls' own object.
  void set_active(bool active);

  /// Whether the jump button was pressed since the last read; the read consumes the press, so it
  /// reaches exactly one reader.
  bool fire_button_once();
  /// Whether the jump button was pressed and not yet consumed, without consuming it.
  bool fire_button_down() const { return _fire_button; }

 private:
  bool _fire_button = false;
};

}  // namespace game
