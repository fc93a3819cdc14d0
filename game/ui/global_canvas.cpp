/*
 * Applies the app-wide frame rate and touch settings when the canvas wakes, then serves other
 * screens through the static `instance` and `canvas`.
 */
#include "game/ui/global_canvas.h"

#include "engine/platform/app.h"
#include "engine/scene/scene.h"

namespace game {

void GlobalCanvas::awake() {
  instance = this;
  engine::App& app = game_object().scene().service<engine::App>();
  app.set_target_frame_rate(60);
  app.set_multi_touch_enabled(true);
  game_object().set_dont_destroy_on_load(true);
  canvas = game_object().get_component<engine::Canvas>();
  if (blockScreen) blockScreen->set_active(false);
}

// Calls are not counted: a single false lowers the layer, however many panels raised it before.
void GlobalCanvas::coverScreen(bool block) {
  if (blockScreen) blockScreen->set_active(block);
}

void GlobalCanvas::show_loading_screen() {
  if (loading_screen) loading_screen->set_active(true);
}

const engine::MethodTable& GlobalCanvas::methods() const {
  static const auto table = engine::MethodTable::of<GlobalCanvas>(
      Behaviour::methods(), {{"show_loading_screen", &GlobalCanvas::show_loading_screen}});
  return table;
}

}  // namespace game
