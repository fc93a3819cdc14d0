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

using engine::Key;

namespace {

/// A screen with a back and a play button, and a prompt over it with its own close and confirm
/// buttons; every click is journaled.
struct Screens {
  TestWorld w;
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
  std::vector<std::string> clicks;
  engine::GameObject& prompt = w.make("Prompt", &canvas.game_object());
  engine::Button& prompt_close = button("Prompt_Close", prompt);
  engine::Button& prompt_yes = button("Prompt_Yes", prompt);
  engine::GameObject& screen = w.make("Screen", &canvas.game_object());
  engine::Button& back = button("Back", screen);
  engine::Button& play = button("Play", screen);
  game::KeyShortcuts& keys = w.make("Keys").add_component<game::KeyShortcuts>();

  Screens() {
    keys.back_buttons = {prompt_close, back};
    keys.main_buttons = {prompt_yes, play};
    w.run_frames(1);
  }
  engine::Button& button(const std::string& name, engine::GameObject& parent) {
    engine::RectTransform& rt = engine::RectTransform::create(w.scene, name, &parent.transform());
    rt.game_object().add_component<engine::Image>();
    auto& b = rt.game_object().add_component<engine::Button>();
    b.on_click.add_listener([this, name] { clicks.push_back(name); });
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

TEST(KeyShortcuts, DisabledOrHiddenButtonsAreSkippedAndNoneMeansNothing) {
  Screens s;
  s.prompt_close.interactable = false;
  EXPECT_EQ(s.press(Key::ESCAPE), Clicks{"Back"});
  s.prompt.set_active(false);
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
