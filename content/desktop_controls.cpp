/*
 * Adds the desktop layer to a scene that is already built. It collects the scene's buttons, sorts
 * them by name into those Escape and those Enter may press, and builds a leave prompt when the
 * game has both a leave button and a canvas. The buttons are collected before the prompt is
 * created, so its confirm button is registered separately. The small layout helpers at the top
 * serve the prompt.
 */
#include "content/desktop_controls.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "game/ads/ad_screen_view.h"
#include "game/character/key_controls.h"
#include "game/character/player_input.h"
#include "game/ui/global_canvas.h"
#include "game/ui/key_shortcuts.h"
#include "game/ui/leave_prompt.h"

namespace content {

namespace {

constexpr engine::Color kInk{0.12f, 0.11f, 0.2f, 1};

// The pivot stays in the middle whatever the anchor, so offset runs from the anchor point of the
// parent to the element's centre.
engine::RectTransform& element(engine::Scene& scene, const char* name, engine::Transform& parent,
                               engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
  engine::RectTransform& rt = engine::RectTransform::create(scene, name, &parent);
  rt.set_anchors(anchor, anchor);
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position(offset);
  rt.set_size_delta(size);
  return rt;
}

engine::Text& label(engine::Scene& scene, engine::Transform& parent, const std::string& text,
                    int size) {
  engine::RectTransform& rt = engine::RectTransform::create(scene, "Label", &parent);
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_size_delta({0, 0});
  auto& t = rt.game_object().add_component<engine::Text>();
  t.text = text;
  t.font_size = size;
  t.color = kInk;
  t.alignment = engine::TextAlignment::MIDDLE_CENTER;
  return t;
}

// Hangs from the middle of the parent's bottom edge: an offset of y 130 with the height of 150
// puts the button from 55 to 205 above that edge.
engine::Button& button(engine::Scene& scene, const char* name, engine::Transform& parent,
                       engine::Vec2 offset, const std::string& text, engine::Color color) {
  engine::RectTransform& rt = element(scene, name, parent, {0.5f, 0}, offset, {320, 150});
  auto& image = rt.game_object().add_component<engine::Image>();
  image.sprite =
      engine::SpriteFactory::rounded_rect(96, 96, 40, engine::Color::white(), "prompt_button");
  image.type = engine::Image::Type::SLICED;
  image.color = color;
  label(scene, rt.transform(), text, 60);
  return rt.game_object().add_component<engine::Button>();
}

/// "Leave the race?" over the race, on the game's canvas above its screens.
game::LeavePrompt& add_leave_prompt(engine::Scene& scene, engine::GameObject& host,
                                    engine::Transform& canvas, engine::Button& leave) {
  engine::RectTransform& panel = engine::RectTransform::create(scene, "LeavePrompt", &canvas);
  panel.set_anchors({0, 0}, {1, 1});
  panel.set_size_delta({0, 0});
  // The dim backdrop takes the touches meant for the race under it.
  panel.game_object().add_component<engine::Image>().color = {0, 0, 0, 0.55f};
  engine::RectTransform& card =
      element(scene, "Card", panel.transform(), {0.5f, 0.5f}, {0, 0}, {860, 480});
  auto& face = card.game_object().add_component<engine::Image>();
  face.sprite =
      engine::SpriteFactory::rounded_rect(96, 96, 40, engine::Color::white(), "prompt_card");
  face.type = engine::Image::Type::SLICED;
  face.color = {0.98f, 0.96f, 0.9f, 1};
  engine::RectTransform& question =
      element(scene, "Question", card.transform(), {0.5f, 1}, {0, -120}, {800, 140});
  label(scene, question.transform(), "Leave the race?", 72);
  // The component sits on host rather than on the panel, so switching the panel off does not
  // switch off the component.
  auto& prompt = host.add_component<game::LeavePrompt>();
  prompt.leave_button = leave;
  prompt.panel = panel.game_object();
  // Centres at -190 and 190 with a width of 320 give spans of -350 to -30 and 30 to 350, a gap of
  // 60 between the two buttons.
  prompt.confirm_button = button(scene, "Leave_Confirm", card.transform(), {-190, 130}, "LEAVE",
                                 {0.98f, 0.45f, 0.4f, 1});
  prompt.stay_button =
      button(scene, "Stay", card.transform(), {190, 130}, "STAY", {1.0f, 0.8f, 0.2f, 1});
  return prompt;
}

// Compares whole names, case included, so "Leave_Confirm" matches neither list below.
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
  // The true argument takes in inactive objects. Screens such as Result, Failed and OptionsPanel
  // are built switched off, and their buttons would be missed without it.
  for (engine::Transform* root : scene.roots())
    for (engine::Button* b : root->game_object().get_components_in_children<engine::Button>(true))
      buttons.push_back(b);
  std::reverse(buttons.begin(), buttons.end());
  auto& shortcuts = go.add_component<game::KeyShortcuts>();
  // Escape in a race asks first (Enter then leaves, Escape again stays).
  if (game.leave_button && game.global_canvas) {
    game::LeavePrompt& prompt =
        add_leave_prompt(scene, go, game.global_canvas->transform(), *game.leave_button);
    // Goes in ahead of the named buttons because the prompt lies over their screens.
    shortcuts.main_buttons.emplace_back(*prompt.confirm_button);
  }
  for (engine::Button* b : buttons) {
    const std::string& name = b->game_object().name();
    // Two separate tests, since "Close" counts for both keys. Names repeat across screens:
    // OptionsPanel's "Close" is created after Result's, so after the reversal it comes first.
    if (is_back_button_name(name)) shortcuts.back_buttons.emplace_back(*b);
    if (is_main_button_name(name)) shortcuts.main_buttons.emplace_back(*b);
  }

  go.add_component<game::AdScreenView>();
}

}  // namespace content
