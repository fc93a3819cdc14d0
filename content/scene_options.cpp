// The options panel.

#include "content/scene_parts.h"
#include "game/ui/key_focus.h"
#include "game/ui/options_ui.h"
#include "game/ui/panel_fade.h"
#include "game/ui/toggle_ui.h"
#include "game/ui/volume_slider.h"

namespace content::scene_parts {

using namespace scene_kit;

namespace {

// A row of the options card that flips between ON and OFF when tapped.
game::ToggleUI& toggle_row(UiBuilder& ui, RectTransform& card, const char* name,
                           const char* caption, float y) {
  engine::Button& b =
      ui.button(name, card, {0.5f, 1}, {700, 150}, {0, y}, "", {0.92f, 0.92f, 0.96f, 1});
  ui.label("Caption", b.game_object().transform(), {0, 0.5f}, {420, 120}, {30, 0}, caption, 56,
           kInk);
  auto& t = b.game_object().add_component<game::ToggleUI>();
  RectTransform& on = ui.rect("On", b.game_object().transform(), {1, 0.5f}, {180, 100}, {-20, 0});
  ui.image(on, kMint, ui.round());
  ui.text(ui.full("Label", on), "ON", 48, kInk);
  RectTransform& off = ui.rect("Off", b.game_object().transform(), {1, 0.5f}, {180, 100}, {-20, 0});
  ui.image(off, {0.7f, 0.7f, 0.75f, 1}, ui.round());
  ui.text(ui.full("Label", off), "OFF", 48, kInk);
  t.go_on = on.game_object();
  t.go_off = off.game_object();
  b.on_click.add_listener(t, &game::ToggleUI::toggle);
  return t;
}

// A row of the options card with a volume slider: a track to tap or drag (taller than the bar it
// shows, for a finger), its fill and knob, and the percentage.
game::VolumeSlider& slider_row(UiBuilder& ui, RectTransform& card, const char* name,
                               const char* caption, float y) {
  RectTransform& row = ui.rect(name, card, {0.5f, 1}, {700, 150}, {0, y});
  ui.image(row, {0.92f, 0.92f, 0.96f, 1}, ui.round());
  ui.label("Caption", row, {0, 0.5f}, {200, 120}, {15, 0}, caption, 50, kInk);
  RectTransform& track = ui.rect("Track", row, {0, 0.5f}, {290, 110}, {225, 0});
  ui.image(track, {0.92f, 0.92f, 0.96f, 0.01f}, nullptr, true);
  ui.image(ui.rect("Bar", track, {0, 0.5f}, {290, 24}), {0.7f, 0.7f, 0.75f, 1}, ui.round());
  RectTransform& fill = ui.rect("Fill", track, {0, 0.5f}, {290, 24});
  ui.image(fill, kMint, ui.round());
  RectTransform& knob = ui.rect("Knob", track, {0, 0.5f}, {64, 64});
  knob.set_pivot({0.5f, 0.5f});
  ui.image(knob, kSun, ui.round());
  auto& slider = track.game_object().add_component<game::VolumeSlider>();
  slider.fill = fill;
  slider.knob = knob;
  slider.label = ui.label("Value", row, {1, 0.5f}, {125, 100}, {-10, 0}, "100%", 46, kInk);
  return slider;
}

// Asks before RESET LEVEL acts and says what it does; Escape or CANCEL goes back to the options.
GameObject& reset_prompt(UiBuilder& ui, GameObject& options_go, GameScene& g) {
  GameObject& prompt = ui.panel("ResetPrompt", options_go.transform(), true);
  RectTransform& card = ui.rect("Card", prompt.transform(), {0.5f, 0.5f}, {820, 700});
  ui.image(card, kPaper, ui.round());
  ui.label("Title", card, {0.5f, 1}, {760, 120}, {0, -30}, "Reset the level?", 70, kInk);
  ui.text(ui.rect("Text", card, {0.5f, 1}, {740, 300}, {0, -160}),
          "It only sets the saved level\nnumber back to 0. Your coins,\ncrowns, skins and "
          "options\nstay as they are.",
          46, kInk);
  engine::Ref<GameObject> prompt_ref(&prompt);
  engine::Button& confirm =
      ui.button("Reset", card, {0.5f, 0}, {340, 140}, {-185, 50}, "RESET", kCoral);
  confirm.on_click.add_listener(*g.options, &game::OptionsUI::on_reset_button);
  ui.button("Close", card, {0.5f, 0}, {340, 140}, {185, 50}, "CANCEL", {0.86f, 0.86f, 0.92f, 1})
      .on_click.add_listener(prompt, [prompt_ref] {
        if (prompt_ref) prompt_ref->set_active(false);
      });
  confirm.on_click.add_listener(prompt, [prompt_ref] {
    if (prompt_ref) prompt_ref->set_active(false);
  });
  prompt.set_active(false);
  return prompt;
}

}  // namespace

void options_panel(UiBuilder& ui, engine::Transform& root, GameScene& g) {
  GameObject& options_go = ui.panel("OptionsPanel", root, true);
  g.options = &options_go.add_component<game::OptionsUI>();
  g.options->animation = game::add_panel_fade(options_go);
  // The panel also opens from the pause menu, over a paused race.
  g.options->animation->set_runs_while_paused(true);
  RectTransform& card = ui.rect("Card", options_go.transform(), {0.5f, 0.5f}, {860, 1360});
  ui.image(card, kPaper, ui.round());
  ui.label("Title", card, {0.5f, 1}, {800, 140}, {0, -30}, "Options", 90, kInk);
  // Keys and a pad walk the rows: the frame around the one in focus is drawn under them.
  RectTransform& frame = ui.rect("Focus", card, {0.5f, 1}, {700, 150});
  ui.image(frame, kSun, ui.round());
  frame.game_object().set_active(false);
  auto& keys = options_go.add_component<game::KeyFocus>();
  keys.frame = frame;
  g.options->toggle_sound = toggle_row(ui, card, "Sound", "Sound", -220);
  g.options->toggle_vibration = toggle_row(ui, card, "Vibration", "Vibration", -400);
  g.options->music_slider = slider_row(ui, card, "Music", "Music", -580);
  g.options->effects_slider = slider_row(ui, card, "Effects", "Effects", -760);
  // RESET LEVEL stands apart from the rows above it and asks first.
  engine::Button& reset =
      ui.button("Reset", card, {0.5f, 0}, {520, 140}, {0, 240}, "RESET LEVEL", kCoral);
  engine::Button& close = ui.button("Close", card, {0.5f, 0}, {400, 140}, {0, 60}, "CLOSE", kSun);
  close.on_click.add_listener(*g.options, &game::OptionsUI::hide);
  engine::Ref<GameObject> prompt(&reset_prompt(ui, options_go, g));
  reset.on_click.add_listener(reset.game_object(), [prompt] {
    if (prompt) prompt->set_active(true);
  });
  for (const char* row : {"Sound", "Vibration", "Music", "Effects"})
    keys.rows.emplace_back(card.transform().find_child(row)->game_object());
  keys.rows.emplace_back(reset.game_object());
  keys.rows.emplace_back(close.game_object());
  options_go.set_active(false);
}

}  // namespace content::scene_parts
