/*
 * Keeps one boolean and mirrors it onto two alternative objects.
 */
#include "game/ui/toggle_ui.h"

#include "game/ui/options_ui.h"

namespace game {

void ToggleUI::toggle() {
  is_on = !is_on;
  update_view();
  if (OptionsUI::instance) OptionsUI::instance->toggle_changed();
}

// Does not notify the panel: OptionsUI::show() sets its toggles in turn, and a save between them
// would store the second one's old value.
void ToggleUI::set(bool on) {
  is_on = on;
  update_view();
}

void ToggleUI::update_view() {
  if (go_on) go_on->set_active(is_on);
  if (go_off) go_off->set_active(!is_on);
}

const engine::MethodTable& ToggleUI::methods() const {
  static const auto table =
      engine::MethodTable::of<ToggleUI>(Behaviour::methods(), {{"toggle", &ToggleUI::toggle}});
  return table;
}

}  // namespace game
