/*
 * Swaps a tab's back image between its selected and unselected sprites.
 */
#include "game/ui/ui_tab_button.h"

namespace game {

void UITabButton::active(bool _active) {
  imageBack->sprite = _active ? backImageActive : backImageDeactive;
}

}  // namespace game
