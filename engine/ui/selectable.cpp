/*
 * Turns pointer events into a state colour laid over the target graphic. Two sets of pointer ids,
 * those held down and those inside, are the only state kept. The selection state is worked out
 * from them and from interactability at each refresh, so handlers just update a set and call
 * refresh_tint.
 */
#include "engine/ui/selectable.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

bool Selectable::is_interactable() const {
  return interactable && CanvasGroup::effective(game_object()).interactable;
}

bool Selectable::is_pressed() const {
  // Pressed needs the same pointer down and inside: a finger that slides off stops counting, and
  // counts again if it slides back while held.
  for (int id : down_)
    if (inside_.count(id)) return true;
  return false;
}

Selectable::SelectionState Selectable::selection_state() const {
  // The order ranks the states: disabled hides a press, and a press hides a highlight.
  if (!is_interactable()) return SelectionState::DISABLED;
  if (is_pressed()) return SelectionState::PRESSED;
  if (!inside_.empty()) return SelectionState::HIGHLIGHTED;
  return SelectionState::NORMAL;
}

void Selectable::refresh_tint() {
  // A control added before its graphic finds it later; one that was set and destroyed stays empty.
  if (!target_graphic && !target_graphic.destroyed())
    target_graphic = game_object().get_component<Graphic>();
  Graphic* g = target_graphic.get();
  if (!g) return;
  if (transition != Transition::COLOR_TINT || !is_active_and_enabled()) {
    // White multiplies to no change, so the graphic shows its own colour.
    g->set_tint(Color::white());
    return;
  }
  Color c = colors.normal;
  switch (selection_state()) {
    case SelectionState::NORMAL:
      c = colors.normal;
      break;
    case SelectionState::HIGHLIGHTED:
      c = colors.highlighted;
      break;
    case SelectionState::PRESSED:
      c = colors.pressed;
      break;
    case SelectionState::DISABLED:
      c = colors.disabled;
      break;
  }
  const float m = colors.color_multiplier;
  // The multiplier scales alpha too, so a value below 1 also makes the graphic more transparent.
  g->set_tint({c.r * m, c.g * m, c.b * m, c.a * m});
}

void Selectable::awake() {
  if (!target_graphic) target_graphic = game_object().get_component<Graphic>();
}

void Selectable::on_enable() {
  refresh_tint();
}

void Selectable::on_disable() {
  // Forgets held pointers, so the control does not come back pressed or highlighted when enabled
  // again.
  down_.clear();
  inside_.clear();
  refresh_tint();
}

// Code changes `interactable` and canvas groups at any time; the tint catches up before drawing.
void Selectable::late_update() {
  refresh_tint();
}

void Selectable::on_pointer_down(const PointerEventData& event) {
  down_.insert(event.pointer_id);
  refresh_tint();
}

void Selectable::on_pointer_up(const PointerEventData& event) {
  down_.erase(event.pointer_id);
  refresh_tint();
}

void Selectable::on_pointer_enter(const PointerEventData& event) {
  inside_.insert(event.pointer_id);
  refresh_tint();
}

void Selectable::on_pointer_exit(const PointerEventData& event) {
  inside_.erase(event.pointer_id);
  refresh_tint();
}

}  // namespace engine
