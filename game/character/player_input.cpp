/*
 * Keeps a button flag that a read or a switch of the controls clears, so earlier presses do not
 * survive a switch.
 */
#include "game/character/player_input.h"

#include "engine/scene/game_object.h"

namespace game {

void PlayerInput::on_fire_button(bool active) {
  _fire_button = active;
}

void PlayerInput::set_active(bool active) {
  _fire_button = false;
  virtual_stick->set_active(active);
  game_object().set_active(active);
}

bool PlayerInput::fire_button_once() {
  const bool pressed = _fire_button;
  _fire_button = false;
  return pressed;
}

}  // namespace game
