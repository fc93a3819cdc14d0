/*
 * Builds the game content, adds the desktop controls to it and copies the references the app needs
 * into its handles.
 */
#include "app/game_scene.h"

#include "content/desktop_controls.h"
#include "content/game_scene.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/main_menu_controller.h"

namespace app {

std::optional<GameHandles> build_game(engine::Scene& scene) {
  const content::GameScene built = content::build_game_scene(scene);
  content::add_desktop_controls(scene, built);
  GameHandles h;
  h.match = built.match;
  h.result_screen = built.result;
  // The handle is the menu's game object, not the component, so a build without a menu leaves it
  // at its default.
  if (built.main_menu) h.main_menu = built.main_menu->game_object();
  h.play_button = built.play_button;
  h.leave_button = built.leave_button;
  h.stick = built.stick;
  h.jump_button = built.jump_button;
  return h;
}

}  // namespace app
