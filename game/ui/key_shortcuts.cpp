/*
 * Turns key presses into button clicks by walking a list and invoking the first button that passes
 * a raycast at its centre. The order of a list is therefore its priority, and a key that finds no
 * pressable button does nothing. Escape is handled first, and the main list is tested only after
 * that click has run, so it sees whatever the click changed.
 */
#include "game/ui/key_shortcuts.h"

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/ui/pause_menu.h"

namespace game {

bool KeyShortcuts::pressable(const engine::Button& button) {
  if (!button.is_active_and_enabled() || !button.is_interactable()) return false;
  const auto* rect = button.game_object().get_component<engine::RectTransform>();
  if (!rect) return false;
  // The top-most target under its centre must be the button or a part of it (its label).
  const engine::GameObject* hit =
      button.scene().service<engine::UISystem>().raycast(rect->screen_rect().center());
  for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (t == &button.transform()) return true;
  return false;
}

engine::Button* KeyShortcuts::first_pressable(
    const std::vector<engine::Ref<engine::Button>>& buttons) const {
  for (const auto& b : buttons)
    if (b && pressable(*b)) return b.get();
  return nullptr;
}

void KeyShortcuts::awake() {
  set_runs_while_paused(true);
}

void KeyShortcuts::update() {
  const engine::Input& in = scene().service<engine::Input>();
  // Enter ends a text field's edit instead while one is focused.
  if (in.text_input_active()) return;
  if (in.key_pressed(engine::Key::ESCAPE))
    if (engine::Button* b = first_pressable(back_buttons)) b->on_click.invoke();
  // Without a pause menu, or with one that does not claim the key, pause counts as Enter. Both
  // keys in one frame still give a single click.
  const bool pause_key =
      in.key_pressed(engine::Key::PAUSE) && !(pause_menu && pause_menu->claims_pause_key());
  if (in.key_pressed(engine::Key::RETURN) || pause_key)
    if (engine::Button* b = first_pressable(main_buttons)) b->on_click.invoke();
}

}  // namespace game
