/*
 * Adds keyboard control to a built game scene: one new object carries the components that feed the
 * player's input, press the on-screen buttons and draw the ads. Buttons are matched by the names
 * of their objects, so renaming such an object takes its button off its key. The buttons are
 * collected once, here, so the scene must already hold them all.
 */
#include "content/desktop_controls.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "game/ads/ad_screen_view.h"
#include "game/character/key_controls.h"
#include "game/character/player_input.h"
#include "game/ui/key_shortcuts.h"
#include "game/ui/pause_menu.h"

namespace content {

namespace {

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

bool is_back_button_name(std::string_view name) {
  return one_of(name, {"Back", "Close"});
}

bool is_main_button_name(std::string_view name) {
  return one_of(name, {"Play", "Next", "Continue", "Collect", "Close"});
}

void add_desktop_controls(engine::Scene& scene, const GameScene& game) {
  engine::GameObject& go = scene.create_object("DesktopControls");
  auto& keys = go.add_component<game::KeyControls>();
  if (game.controls) keys.player_input = *game.controls;

  // Every button, in drawing order; the ones drawn last (overlays) get the first say.
  std::vector<engine::Button*> buttons;
  for (engine::Transform* root : scene.roots())
    for (engine::Button* b : root->game_object().get_components_in_children<engine::Button>(true))
      buttons.push_back(b);
  std::reverse(buttons.begin(), buttons.end());
  auto& shortcuts = go.add_component<game::KeyShortcuts>();
  // In the pause menu Enter leaves and Escape goes on; the pause key is the menu's in a race.
  if (game.pause_menu) {
    shortcuts.pause_menu = *game.pause_menu;
    // Added before the scan below, so the confirm button stands ahead of every button matched by
    // name.
    if (game.pause_menu->confirm_button)
      shortcuts.main_buttons.emplace_back(*game.pause_menu->confirm_button);
  }
  for (engine::Button* b : buttons) {
    const std::string& name = b->game_object().name();
    // Two separate tests, not an either-or: a button named "Close" lands in both lists and answers
    // both keys.
    if (is_back_button_name(name)) shortcuts.back_buttons.emplace_back(*b);
    if (is_main_button_name(name)) shortcuts.main_buttons.emplace_back(*b);
  }

  go.add_component<game::AdScreenView>();
}

}  // namespace content
