/*
 * Filters pointer clicks by the button's current state before listeners run.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::on_pointer_click(const PointerEventData& /*event*/) {
  if (is_active_and_enabled() && is_interactable()) on_click.invoke();
}

}  // namespace engine
