// The options panel played with keys and a pad, in the built game scene: up and down walk its rows,
// space (a pad's A) flips a toggle, left and right move a volume slider, which is heard and stored
// at once; the same over a paused race.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_device.h"
#include "engine/platform/input.h"
#include "engine/ui/text.h"
#include "game/character/player_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_settings.h"
#include "game/ui/key_focus.h"
#include "game/ui/options_ui.h"
#include "game/ui/pause_menu.h"
#include "game/ui/volume_slider.h"
#include "game_fixture.h"

namespace {

using engine::Key;
using game::GameState;

constexpr const char* kCard = "GlobalCanvas/OptionsPanel/Card";

struct OptionsGame : GameFixture {
  struct Restore {
    ~Restore() { engine::audio_device().use_headless(); }
  } restore;
  OptionsGame() { build(); }

  game::KeyFocus& keys() { return *g.options->game_object().get_component<game::KeyFocus>(); }
  std::string value(const char* row) {
    return w.scene.find(std::string(kCard) + "/" + row + "/Value")
        ->get_component<engine::Text>()
        ->text;
  }
  std::string stored() { return w.store.get(game::AudioSettings::kKey, ""); }
  engine::GameObject& frame() { return keys().frame->game_object(); }
};

struct OptionsKeys : ::testing::Test, OptionsGame {};

TEST_F(OptionsKeys, ArrowsWalkTheRowsSpaceFlipsAToggleAndLeftRightMoveASlider) {
  w.run_seconds(1.2f);
  tap("GlobalCanvas/MainMenu/Options");
  EXPECT_EQ(keys().focused(), -1) << "nothing in focus as the panel shows";
  EXPECT_FALSE(frame().active_self());
  key(Key::LEFT);
  EXPECT_EQ(value("Music"), "80%") << "no row to move";

  key(Key::DOWN);
  EXPECT_EQ(keys().focused(), 0) << "the first row: Sound";
  EXPECT_TRUE(frame().active_self());
  ASSERT_TRUE(game::DataManager::instance().user_data.sound_on);
  key(Key::SPACE);
  EXPECT_FALSE(game::DataManager::instance().user_data.sound_on) << "space flips the toggle";
  key(Key::SPACE, true);
  EXPECT_TRUE(game::DataManager::instance().user_data.sound_on) << "so does a pad's A";

  // Down twice (a pad's d-pad, then S) to the music slider.
  key(Key::DOWN, true);
  key(Key::S);
  EXPECT_EQ(keys().focused(), 2);
  const engine::Rect row = w.scene.find(std::string(kCard) + "/Music")
                               ->get_component<engine::RectTransform>()
                               ->screen_rect();
  const engine::Rect drawn = frame().get_component<engine::RectTransform>()->screen_rect();
  EXPECT_NEAR(drawn.center().x, row.center().x, 1);
  EXPECT_NEAR(drawn.center().y, row.center().y, 1);
  EXPECT_GT(drawn.width, row.width) << "the frame shows around the row";

  key(Key::RIGHT);
  EXPECT_EQ(value("Music"), "85%");
  EXPECT_FLOAT_EQ(engine::audio_device().music_volume(), 0.85f);
  EXPECT_EQ(stored(), R"({"music_volume":85,"effects_volume":100})") << "stored at once";
  for (int i = 0; i < 6; ++i) key(Key::LEFT);
  EXPECT_EQ(value("Music"), "55%");
  EXPECT_EQ(stored(), R"({"music_volume":55,"effects_volume":100})");

  // Effects at its top end: right does nothing more.
  key(Key::DOWN);
  key(Key::RIGHT);
  EXPECT_EQ(value("Effects"), "100%");
  key(Key::A);
  EXPECT_EQ(value("Effects"), "95%");
  EXPECT_EQ(stored(), R"({"music_volume":55,"effects_volume":95})");

  // Up from the first row wraps to the last, CLOSE; space presses it.
  for (int i = 0; i < 4; ++i) key(Key::UP);
  EXPECT_EQ(keys().focused(), 5);
  key(Key::SPACE);
  w.run_seconds(1);
  EXPECT_FALSE(g.options->game_object().active_self());

  // Shown again: the values as stored, nothing in focus.
  tap("GlobalCanvas/MainMenu/Options");
  EXPECT_EQ(keys().focused(), -1);
  EXPECT_FALSE(frame().active_self());
  EXPECT_EQ(value("Music"), "55%");
  EXPECT_EQ(value("Effects"), "95%");
}

TEST_F(OptionsKeys, TheSlidersMoveByKeysOverAPausedRace) {
  game::DataManager::instance().user_data.tuto_done = true;
  w.run_seconds(1.2f);
  ASSERT_NO_FATAL_FAILURE(start_match());
  key(Key::PAUSE, true);  // a pad's start
  ASSERT_TRUE(g.pause_menu->is_open());
  ASSERT_TRUE(w.scene.paused());
  tap("GlobalCanvas/LeavePrompt/Card/Options");
  ASSERT_TRUE(g.options->game_object().active_self());
  for (int i = 0; i < 4; ++i) key(Key::DOWN);
  EXPECT_EQ(keys().focused(), 3) << "the effects slider";
  key(Key::LEFT, true);
  EXPECT_EQ(value("Effects"), "95%");
  EXPECT_FLOAT_EQ(engine::audio_device().effects_volume(), 0.95f);
  EXPECT_TRUE(w.scene.paused()) << "the race stays paused";

  // Space flips the sound row; it is the menu's, not a jump waiting for the race to go on.
  for (int i = 0; i < 3; ++i) key(Key::UP);
  ASSERT_EQ(keys().focused(), 0);
  key(Key::SPACE);
  EXPECT_FALSE(game::DataManager::instance().user_data.sound_on);
  tap("GlobalCanvas/OptionsPanel/Card/Close");
  w.run_frames(60);  // game time stands still while paused
  ASSERT_FALSE(g.options->game_object().active_self());
  const float ground = g.player->transform().position().y;
  tap("GlobalCanvas/LeavePrompt/Card/Stay");
  ASSERT_FALSE(w.scene.paused());
  for (int i = 0; i < 60; ++i) {
    w.run_frames(1);
    EXPECT_LT(g.player->transform().position().y, ground + 0.2f) << "frame " << i;
  }
}

TEST_F(OptionsKeys, APadWalksThePauseMenuToLeave) {
  game::DataManager::instance().user_data.tuto_done = true;
  w.run_seconds(1.2f);
  ASSERT_NO_FATAL_FAILURE(start_match());
  key(Key::PAUSE, true);
  ASSERT_TRUE(g.pause_menu->is_open());
  auto& menu = *w.scene.find("GlobalCanvas/LeavePrompt")->get_component<game::KeyFocus>();
  EXPECT_EQ(menu.focused(), -1) << "nothing in focus as the menu shows";

  // Down to OPTIONS and A: the panel over the menu takes the keys, the menu's rows are covered.
  key(Key::DOWN, true);
  key(Key::DOWN, true);
  ASSERT_EQ(menu.focused(), 1);
  key(Key::SPACE, true);
  ASSERT_TRUE(g.options->game_object().active_self());
  key(Key::DOWN, true);
  EXPECT_EQ(keys().focused(), 0) << "the options' first row";
  EXPECT_EQ(menu.focused(), -1) << "the menu's rows under the panel hear nothing";
  key(Key::ESCAPE);
  w.run_frames(30);
  ASSERT_FALSE(g.options->game_object().active_self());
  ASSERT_TRUE(g.pause_menu->is_open());

  // Up from nothing takes the last entry, LEAVE; A presses it.
  key(Key::UP, true);
  ASSERT_EQ(menu.focused(), 2);
  key(Key::SPACE, true);
  EXPECT_FALSE(w.scene.paused());
  EXPECT_EQ(g.match->gameState(), GameState::LOST);
}

}  // namespace
