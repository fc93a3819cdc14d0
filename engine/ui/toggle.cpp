/*
 * Keeps a toggle's value, its graphic and its listeners in step.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/graphic.h"

namespace engine {

void Toggle::set_is_on(bool on) {
  if (on == is_on_) return;
  // The value and graphic change before listeners run, so a listener that reads `is_on()` sees the
  // new value.
  set_is_on_without_notify(on);
  on_value_changed.invoke(on);
}

void Toggle::set_is_on_without_notify(bool on) {
  is_on_ = on;
  show();
}

void Toggle::show() {
  if (graphic) graphic->set_enabled(is_on_);
}

void Toggle::on_enable() {
  Selectable::on_enable();
  show();
}

void Toggle::on_pointer_click(const PointerEventData& /*event*/) {
  if (is_active_and_enabled() && is_interactable()) set_is_on(!is_on_);
}

}  // namespace engine
