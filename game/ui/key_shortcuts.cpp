#include "game/ui/key_shortcuts.h"

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace game {

engine::Button* KeyShortcuts::first_pressable(
    const std::vector<engine::Ref<engine::Button>>& buttons) {
  for (const auto& b : buttons)
    if (b && b->is_active_and_enabled() && b->is_interactable()) return b.get();
  return nullptr;
}

void KeyShortcuts::update() {
  const engine::Input& in = scene().service<engine::Input>();
  // Enter ends a text field's edit instead while one is focused.
  if (in.text_input_active()) return;
  if (in.key_pressed(engine::Key::ESCAPE))
    if (engine::Button* b = first_pressable(back_buttons)) b->on_click.invoke();
  if (in.key_pressed(engine::Key::RETURN))
    if (engine::Button* b = first_pressable(main_buttons)) b->on_click.invoke();
}

}  // namespace game
