// Escape and Enter press the screen's back and main buttons: the first one shown and
// interactable, overlays before the screens under them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/key_shortcuts.h"
#include "test_world.h"
#include "ui_box.h"

using engine::Key;

namespace {

/// A screen with a back and a play button, and a prompt drawn over it (a full-screen backdrop with
/// its own close and confirm buttons); every click is journaled. Laid out in screen pixels.
struct Screens {
  TestWorld w;
  engine::Canvas& canvas = [this]() -> engine::Canvas& {
    engine::Canvas& c = engine::Canvas::create(w.scene, "Canvas");
    c.set_scale_mode(engine::Canvas::ScaleMode::CONSTANT_PIXEL_SIZE);
    return c;
  }();
  std::vector<std::string> clicks;
  engine::GameObject& screen = panel("Screen");
  engine::Button& back = button("Back", screen, {0, 1700});
  engine::Button& play = button("Play", screen, {400, 200});
  engine::GameObject& prompt = panel("Prompt");
  engine::Button& prompt_close = button("Prompt_Close", prompt, {800, 1200});
  engine::Button& prompt_yes = button("Prompt_Yes", prompt, {400, 800});
  game::KeyShortcuts& keys = w.make("Keys").add_component<game::KeyShortcuts>();

  Screens() {
    keys.back_buttons = {prompt_close, back};
    keys.main_buttons = {prompt_yes, play};
    w.run_frames(1);
  }
  engine::GameObject& panel(const std::string& name) {
    engine::RectTransform& rt = ui_box(w.scene, name, {0, 0, 1080, 1920}, canvas.transform());
    rt.game_object().add_component<engine::Image>().color = {0, 0, 0, 0.5f};
    return rt.game_object();
  }
  engine::Button& button(const std::string& name, engine::GameObject& parent, engine::Vec2 at) {
    engine::RectTransform& rt = ui_box(w.scene, name, {at.x, at.y, 200, 120}, parent.transform());
    rt.game_object().add_component<engine::Image>();
    auto& b = rt.game_object().add_component<engine::Button>();
    b.on_click.add_listener([this, name] { clicks.push_back(name); });
    // Its label: pressing it presses the button.
    ui_box(w.scene, "Label", {0, 0, 200, 120}, rt.transform())
        .game_object()
        .add_component<engine::Image>();
    return b;
  }
  std::vector<std::string> press(Key key) {
    clicks.clear();
    w.scene.service<engine::Input>().press_key(key);
    w.run_frames(1);
    w.scene.service<engine::Input>().release_key(key);
    w.run_frames(1);
    return clicks;
  }
};

using Clicks = std::vector<std::string>;

}  // namespace

TEST(KeyShortcuts, TheTopmostShownButtonIsPressed) {
  Screens s;
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{"Prompt_Close"});
  EXPECT_EQ(s.press(Key::RETURN), Clicks{"Prompt_Yes"});
  s.prompt.set_active(false);
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{"Back"});
  EXPECT_EQ(s.press(Key::RETURN), Clicks{"Play"});
}

TEST(KeyShortcuts, ButtonsUnderAnOverlayCannotBePressed) {
  Screens s;
  // The prompt has no close button it could use: its backdrop still keeps the screen's back.
  s.prompt_close.interactable = false;
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{});
  s.prompt_close.game_object().set_active(false);
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{});
  s.prompt.set_active(false);
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{"Back"});
}

TEST(KeyShortcuts, DisabledOrHiddenButtonsAreSkippedAndNoneMeansNothing) {
  Screens s;
  s.prompt.set_active(false);
  s.back.interactable = false;
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{});
  s.screen.set_active(false);
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{});
  EXPECT_EQ(s.press(Key::RETURN), Clicks{});
  EXPECT_EQ(s.press(Key::SPACE), Clicks{}) << "other keys press nothing";
}

TEST(KeyShortcuts, AFieldBeingEditedKeepsItsKeys) {
  Screens s;
  s.w.scene.service<engine::Input>().set_text_input_active(true);
  EXPECT_EQ(s.press(Key::RETURN), Clicks{});
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{});
}
