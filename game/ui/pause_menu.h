#pragma once
// The pause menu of a race: Escape, the Pause key, a pad's start button, the pause button in the
// race's top bar or the window losing the focus open it, and it stops the game's time (physics,
// bots, timers, delayed calls) until it closes. RESUME goes on with the same race, OPTIONS opens
// the options panel over it, LEAVE gives the round up (what the race's own leave button does).
// A tap on the race's leave button still leaves at once, as on a phone.

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"

namespace game {

class OptionsUI;

/// Opens and closes the pause menu and pauses the scene while it is up.
class PauseMenu : public engine::Behaviour {
 public:
  /// The race's leave button (what LEAVE presses); a race is running while it is shown.
  engine::Ref<engine::Button> leave_button;
  /// The menu's panel (hidden until asked).
  engine::Ref<engine::GameObject> panel;
  /// LEAVE: gives the round up.
  engine::Ref<engine::Button> confirm_button;
  /// RESUME: closes the menu and the race goes on.
  engine::Ref<engine::Button> stay_button;
  /// OPTIONS: the options panel over the menu.
  engine::Ref<engine::Button> options_button;
  /// The options panel.
  engine::Ref<OptionsUI> options;
  /// The pause button in the race's top bar.
  engine::Ref<engine::Button> pause_button;

  /// Shows the menu and stops game time, while a race is running.
  void open();
  /// Hides it, restarts game time, and presses the race's leave button when it can be pressed.
  void confirm();
  /// Hides it and restarts game time.
  void stay();
  /// Opens the options panel over the menu.
  void show_options();
  /// Whether the menu is up.
  bool is_open() const;
  /// Whether the menu takes the pause key now (a race is running or the menu is up).
  bool claims_pause_key() const;

  /// Hides the panel; runs while the scene is paused. (Content wires the buttons: RESUME to
  /// `stay`, OPTIONS to `show_options`, LEAVE to `confirm`, the pause button to `open`.)
  void awake() override;
  /// Escape or the pause key opens or closes the menu (not while a text field is edited, nor
  /// while the options panel covers it); losing the focus opens it; a race that ends under the
  /// open menu closes it.
  void update() override;
  /// A menu that goes away with the scene paused restarts game time.
  void on_disable() override;

 private:
  bool race_running() const;
};

}  // namespace game
