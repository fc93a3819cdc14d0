/*
 * Forwards a pointer press to the listeners unless the relay is inactive or disabled.
 */
#include "content/press_relay.h"

namespace content {

void PressRelay::on_pointer_down(const engine::PointerEventData& /*event*/) {
  if (is_active_and_enabled()) on_press.invoke();
}

}  // namespace content
