#pragma once
// The objects of the game scene that the app's players and recorders work through: the match,
// its result screen, the buttons the autopilot taps and the controls it presses.

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace game {
class GameplayController;
class LevelCompleteUI;
class VirtualStick;
}  // namespace game

namespace app {

/// References into a built game scene.
struct GameHandles {
  /// The match state machine.
  engine::Ref<game::GameplayController> match;
  /// The result screen.
  engine::Ref<game::LevelCompleteUI> result_screen;
  /// The main menu's object; the menu pilot knows the menu is up while it is active.
  engine::Ref<engine::GameObject> main_menu;
  /// The main menu's play button, which starts a match.
  engine::Ref<engine::Button> play_button;
  /// The in-race button that gives the round up.
  engine::Ref<engine::Button> leave_button;
  /// The on-screen stick that steers the player's character.
  engine::Ref<game::VirtualStick> stick;
  /// The on-screen jump button's rectangle, where a synthetic finger presses it.
  engine::Ref<engine::RectTransform> jump_button;
};

}  // namespace app
