// The main menu over the 3D preview.

#include "content/scene_parts.h"
#include "game/customization/ui_3d_panel.h"
#include "game/flow/main_menu_controller.h"
#include "game/ui/resize_canvas_to_safe_size.h"

namespace content::scene_parts {

using namespace scene_kit;

void main_menu_screen(UiBuilder& ui, engine::Transform& root, GameScene& g) {
  GameObject& menu = ui.panel("MainMenu", root);
  menu.add_component<game::ResizeCanvasToSafeSize>();
  g.main_menu = &menu.add_component<game::MainMenuController>();
  g.main_menu->ui3dpanel = *g.preview;
  ui.label("Title", menu.transform(), {0.5f, 1}, {1000, 220}, {0, -200}, "Round Rush", 140, kInk);
  ui.label("Tagline", menu.transform(), {0.5f, 1}, {1000, 100}, {0, -400}, "Last one standing wins",
           54, kInk);
  g.play_button =
      &ui.button("Play", menu.transform(), {0.5f, 0}, {620, 200}, {0, 200}, "PLAY", kSun);
  g.customization_button =
      &ui.button("Customize", menu.transform(), {0.5f, 0}, {360, 150}, {-200, 440}, "SKINS", kMint);
  g.options_button =
      &ui.button("Options", menu.transform(), {0.5f, 0}, {360, 150}, {200, 440}, "OPTIONS", kSky);
}

}  // namespace content::scene_parts
