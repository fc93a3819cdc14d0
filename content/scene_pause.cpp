// The race's pause menu.

#include "content/scene_parts.h"
#include "game/flow/gameplay_controller.h"
#include "game/ui/key_focus.h"
#include "game/ui/pause_menu.h"

namespace content::scene_parts {

using namespace scene_kit;

void pause_menu(UiBuilder& ui, engine::Transform& root, GameScene& g) {
  // Named as the leave prompt it grew out of: key scripts and tests find it there.
  GameObject& panel = ui.panel("LeavePrompt", root, true, {0, 0, 0, 0.55f});
  RectTransform& card = ui.rect("Card", panel.transform(), {0.5f, 0.5f}, {860, 760});
  ui.image(card, {0.98f, 0.96f, 0.9f, 1}, ui.round());
  ui.label("Question", card, {0.5f, 1}, {800, 140}, {0, -40}, "Paused", 90, kInk);
  // Keys and a pad walk the entries as on the options panel: a pad has no other way to LEAVE.
  RectTransform& frame = ui.rect("Focus", card, {0.5f, 1}, {620, 150});
  ui.image(frame, kInk, ui.round());
  frame.game_object().set_active(false);
  engine::Button& resume =
      ui.button("Stay", card, {0.5f, 1}, {620, 170}, {0, -210}, "RESUME", kSun);
  engine::Button& options =
      ui.button("Options", card, {0.5f, 1}, {620, 150}, {0, -410}, "OPTIONS", kSky);
  engine::Button& leave =
      ui.button("Leave_Confirm", card, {0.5f, 1}, {620, 150}, {0, -590}, "LEAVE", kCoral);
  g.pause_menu = &g.match->game_object().add_component<game::PauseMenu>();
  g.pause_menu->panel = panel;
  g.pause_menu->leave_button = *g.leave_button;
  g.pause_menu->pause_button = *g.pause_button;
  g.pause_menu->stay_button = resume;
  g.pause_menu->options_button = options;
  g.pause_menu->confirm_button = leave;
  resume.on_click.add_listener(*g.pause_menu, &game::PauseMenu::stay);
  options.on_click.add_listener(*g.pause_menu, &game::PauseMenu::show_options);
  leave.on_click.add_listener(*g.pause_menu, &game::PauseMenu::confirm);
  g.pause_button->on_click.add_listener(*g.pause_menu, &game::PauseMenu::open);
  auto& keys = panel.add_component<game::KeyFocus>();
  keys.frame = frame;
  for (engine::Button* row : {&resume, &options, &leave})
    keys.rows.emplace_back(row->game_object());
  panel.set_active(false);
}

}  // namespace content::scene_parts
