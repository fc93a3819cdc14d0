/*
 * Opens and closes the race's pause menu and keeps the scene's paused state in step with its
 * panel. The panel's own active flag is the record of being open, and an active, enabled leave
 * button stands for a running race. Once open, the menu closes through stay(), which hides the
 * panel and unpauses together.
 */
#include "game/ui/pause_menu.h"

#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ui/key_shortcuts.h"
#include "game/ui/options_ui.h"

namespace game {

void PauseMenu::awake() {
  set_runs_while_paused(true);
  if (panel) panel->set_active(false);
}

bool PauseMenu::is_open() const {
  return panel && panel->active_self();
}

bool PauseMenu::race_running() const {
  return leave_button && leave_button->is_active_and_enabled();
}

bool PauseMenu::claims_pause_key() const {
  return is_open() || race_running();
}

void PauseMenu::open() {
  if (!race_running() || !panel) return;
  panel->set_active(true);
  scene().set_paused(true);
}

void PauseMenu::stay() {
  if (panel) panel->set_active(false);
  scene().set_paused(false);
}

void PauseMenu::confirm() {
  // Closing first means the leave button's click handlers run with the panel hidden and the scene
  // unpaused.
  stay();
  if (leave_button && leave_button->is_active_and_enabled() && leave_button->is_interactable())
    leave_button->on_click.invoke();
}

void PauseMenu::show_options() {
  if (options) options->show();
}

void PauseMenu::on_disable() {
  if (is_open()) stay();
}

void PauseMenu::update() {
  // The race ended under the menu (finished, out of lives): nothing is left to pause.
  if (is_open() && !race_running()) stay();
  engine::Input& in = scene().service<engine::Input>();
  // take_focus_lost() stands first so that it is called on each update, even while the menu is
  // open.
  if (in.take_focus_lost() && !is_open() && leave_button && KeyShortcuts::pressable(*leave_button))
    open();
  if (in.text_input_active()) return;
  if (!in.key_pressed(engine::Key::ESCAPE) && !in.key_pressed(engine::Key::PAUSE)) return;
  if (is_open()) {
    // The options panel over the menu takes Escape for itself.
    if (stay_button && KeyShortcuts::pressable(*stay_button)) stay();
  } else if (leave_button && KeyShortcuts::pressable(*leave_button)) {
    open();
  }
}

}  // namespace game
