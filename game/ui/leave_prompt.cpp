/*
 * Puts a question between Escape and leaving a race. update() polls the key and opens or closes
 * the panel, while the buttons wired in awake() end in confirm() or stay(). Openness is read from
 * the panel's own active flag.
 */
#include "game/ui/leave_prompt.h"

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ui/key_shortcuts.h"

namespace game {

void LeavePrompt::awake() {
  if (confirm_button) confirm_button->on_click.add_listener(*this, [this] { confirm(); });
  if (stay_button) stay_button->on_click.add_listener(*this, [this] { stay(); });
  if (panel) panel->set_active(false);
}

bool LeavePrompt::is_open() const {
  return panel && panel->active_self();
}

void LeavePrompt::open() {
  if (panel) panel->set_active(true);
}

void LeavePrompt::stay() {
  if (panel) panel->set_active(false);
}

void LeavePrompt::confirm() {
  // Closed first, so the panel is already down when the leave button's listeners run.
  stay();
  if (leave_button && leave_button->is_active_and_enabled() && leave_button->is_interactable())
    leave_button->on_click.invoke();
}

void LeavePrompt::update() {
  // The race ended under the prompt (finished, out of lives): nothing is left to leave.
  if (is_open() && !(leave_button && leave_button->is_active_and_enabled())) stay();
  const engine::Input& in = scene().service<engine::Input>();
  // If the race ended this frame, Escape cannot reopen the prompt: pressable() refuses an inactive
  // button.
  if (in.text_input_active() || !in.key_pressed(engine::Key::ESCAPE)) return;
  if (is_open())
    stay();
  else if (leave_button && KeyShortcuts::pressable(*leave_button))
    open();
}

}  // namespace game
