/*
 * Drives the options panel of a small main menu by taps and checks the results: the look of the
 * toggles, the JSON record in the store, the state of the panel and the block screen, and how
 * often the audio sources played. OptionsScene builds the menu, wires the buttons to the panel's
 * methods and then loads the shell, so a test starts with the panel closed. A flipped toggle ends
 * up in the stored record, which stored() parses back for comparison. DataManager is a singleton
 * shared by the panel and the tests, so a test can change an option without going through the
 * panel.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_synth.h"
#include "engine/storage/json.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/button_sound.h"
#include "game/ui/options_ui.h"
#include "game/ui/panel_fade.h"
#include "game/ui/toggle_ui.h"
#include "shell_fixture.h"

using namespace engine;
using game::AudioController;
using game::ButtonSound;
using game::DataManager;
using game::OptionsUI;
using game::ToggleUI;

namespace {

// One frame in seconds. An event shows up at the end of a frame, so timing checks allow this much
// error.
constexpr double kFrame = 1.0 / 60;

/// A stored profile with everything away from the defaults.
Json seeded_profile(bool sound_on, bool vibration_on) {
  // The braces start every flag at false; the indices set below must stay under kSkinCount.
  std::array<bool, DataManager::kSkinCount> skins{};
  for (int i : {0, 1, 2, 3, 7, 13, 20}) skins[static_cast<std::size_t>(i)] = true;
  Json j = Json::object();
  j["tuto_done"] = true;
  j["name"] = "Bob";
  j["coins_count"] = 900;
  j["crowns_count"] = 3;
  j["current_level"] = 7;
  j["current_skin"] = 13;
  j["skin_unlocked"] = skins;
  j["sound_on"] = sound_on;
  j["vibration_on"] = vibration_on;
  return j;
}

/// The main menu with an options button and a play button that clicks, the options panel (closed)
/// with its two toggles, reset and close buttons, and the sound controller.
struct OptionsScene {
  // Members are built in declaration order and later ones use earlier ones: s must stay first, and
  // panel must come before the toggles and buttons that are parented to it.
  ShellWorld s;
  GameObject& audio_go = s.w.make("AudioController");
  AudioController& audio = audio_go.add_component<AudioController>();
  AudioClipRef click = synthesize_sound("click");

  Button& open = s.button("Options_Button", {20, 1700, 200, 200});
  Button& play = s.button("Play", {390, 100, 300, 200});
  ButtonSound& play_sound = play.game_object().add_component<ButtonSound>();

  GameObject& panel = s.box("Options", {90, 460, 900, 1000}).game_object();
  ClipPlayer& anim = game::add_panel_fade(panel);
  OptionsUI& options = panel.add_component<OptionsUI>();
  ToggleUI& sound = toggle("Sound", 700);
  ToggleUI& vibration = toggle("Vibration", 500);
  Button& reset = s.button("Reset", {50, 300, 800, 150}, &panel);
  Button& close = s.button("Close", {50, 100, 800, 150}, &panel);

  explicit OptionsScene(std::optional<Json> stored = std::nullopt) {
    // The record has to be in the store before s.load() starts the scene; without an argument the
    // test runs on the default profile.
    if (stored) s.w.store.set(DataManager::kUserDataKey, to_json_string(*stored));
    panel.add_component<Image>();
    play_sound.clip = click;
    options.toggle_sound = sound;
    options.toggle_vibration = vibration;
    options.animation = anim;
    open.on_click.add_listener(options, "show");
    reset.on_click.add_listener(options, "on_reset_button");
    close.on_click.add_listener(options, "hide");
    panel.set_active(false);  // the panel starts closed
    s.load();
  }
  ToggleUI& toggle(const std::string& name, float y) {
    Button& b = s.button(name, {50, y, 800, 150}, &panel);
    auto& t = b.game_object().add_component<ToggleUI>();
    t.go_on = s.full_screen("On", &b.game_object()).game_object();
    t.go_off = s.full_screen("Off", &b.game_object()).game_object();
    b.on_click.add_listener(t, "toggle");
    return t;
  }

  void open_options() {
    s.tap("GlobalCanvas/Options_Button");
    s.w.run_seconds(0.5f);  // past the appearance clip
  }
  // The wait outlasts the fade-out, so the block screen is down again and the next tap can reach
  // the menu.
  void close_options() {
    s.tap("GlobalCanvas/Options/Close");
    s.w.run_seconds(0.5f);
  }
  /// The profile record as stored.
  Json stored() const {
    // A missing or unreadable record gives a default Json, so a comparison fails instead of an
    // empty optional being dereferenced.
    auto j = parse_json(s.w.store.get(DataManager::kUserDataKey, ""));
    return j ? *j : Json();
  }
  /// One-shots started on the UI button channel.
  int ui_clicks() const { return audio_go.get_components<AudioSource>()[0]->play_count(); }
  // Checks both pictures, so a toggle that shows both or neither fails whichever state is
  // expected.
  static bool shows(const ToggleUI& t, bool on) {
    return t.go_on->active_self() == on && t.go_off->active_self() == !on;
  }
};

}  // namespace

TEST(OptionsUI, ShowLoadsTheTogglesFromTheProfile) {
  for (bool sound_on : {false, true})
    for (bool vibration_on : {false, true}) {
      OptionsScene o(seeded_profile(sound_on, vibration_on));
      EXPECT_FALSE(o.panel.active_self());
      o.open_options();
      ASSERT_TRUE(o.panel.active_self());
      EXPECT_EQ(OptionsUI::instance.get(), &o.options);
      EXPECT_EQ(o.sound.is_on, sound_on);
      EXPECT_EQ(o.vibration.is_on, vibration_on);
      EXPECT_TRUE(OptionsScene::shows(o.sound, sound_on)) << sound_on << vibration_on;
      EXPECT_TRUE(OptionsScene::shows(o.vibration, vibration_on)) << sound_on << vibration_on;
    }

  // The panel reloads on every show: a change made elsewhere meanwhile is what it shows next.
  OptionsScene o;
  o.open_options();
  EXPECT_TRUE(o.sound.is_on);
  o.close_options();
  // Changes the profile while the panel is closed. The sound toggle still holds true from the
  // first show, so it can turn false below by a reload alone.
  DataManager::instance().set_sound_vibration(false, true);
  o.open_options();
  EXPECT_TRUE(OptionsScene::shows(o.sound, false));
  EXPECT_TRUE(OptionsScene::shows(o.vibration, true));
}

TEST(OptionsUI, EveryToggleFlipSavesBothOptions) {
  // Each case flips one toggle and expects the other option to be saved unchanged: Sound on {true,
  // false} gives {false, false}, and Vibration on {true, false} gives {true, true}.
  struct Case {
    const char* toggle;
    bool sound_on, vibration_on;  // stored before
    bool want_sound, want_vibration;
  } cases[] = {
      {"Sound", true, false, false, false},
      {"Sound", false, true, true, true},
      {"Vibration", true, false, true, true},
      {"Vibration", false, true, false, false},
  };
  for (const Case& c : cases) {
    OptionsScene o(seeded_profile(c.sound_on, c.vibration_on));
    o.open_options();
    // Counted after the panel has opened, so writes made while loading or showing are not blamed
    // on the flip.
    const std::size_t writes = o.s.w.store.set_count();
    o.s.tap(std::string("GlobalCanvas/Options/") + c.toggle);
    const Json j = o.stored();
    EXPECT_EQ(o.s.w.store.set_count(), writes + 1) << c.toggle << ": one save per flip";
    // The fallback is the opposite of the wanted value, so a key missing from the record fails the
    // check instead of passing by luck.
    EXPECT_EQ(j.value("sound_on", !c.want_sound), c.want_sound) << c.toggle;
    EXPECT_EQ(j.value("vibration_on", !c.want_vibration), c.want_vibration) << c.toggle;
    EXPECT_TRUE(OptionsScene::shows(o.sound, c.want_sound)) << c.toggle;
    EXPECT_TRUE(OptionsScene::shows(o.vibration, c.want_vibration)) << c.toggle;

    o.s.tap(std::string("GlobalCanvas/Options/") + c.toggle);  // and back
    // Compares the whole record, so a save that lost the name, the coins or a skin would fail here
    // as well.
    EXPECT_EQ(o.stored(), seeded_profile(c.sound_on, c.vibration_on)) << c.toggle;
  }
}

TEST(OptionsUI, SoundOffAndOnTakeEffectAtTheNextClick) {
  OptionsScene o;
  o.s.tap("GlobalCanvas/Play");
  EXPECT_EQ(o.ui_clicks(), 1);

  // Play is the one button with a ButtonSound, so opening, toggling and closing do not add to the
  // count.
  o.open_options();
  o.s.tap("GlobalCanvas/Options/Sound");
  o.close_options();
  o.s.tap("GlobalCanvas/Play");
  EXPECT_EQ(o.ui_clicks(), 1) << "silent once the option is off";

  o.open_options();
  o.s.tap("GlobalCanvas/Options/Sound");
  o.close_options();
  o.s.tap("GlobalCanvas/Play");
  EXPECT_EQ(o.ui_clicks(), 2) << "sounds again without a restart";
}

TEST(OptionsUI, ResetButtonOnlyResetsTheLevel) {
  const Json before = seeded_profile(false, true);
  OptionsScene o(before);
  o.open_options();
  o.s.tap("GlobalCanvas/Options/Reset");
  // The expected record is the seeded one with level 7 turned into 0; sound off, coins and skins
  // must come through untouched.
  Json want = before;
  want["current_level"] = 0;
  EXPECT_EQ(o.stored(), want);
  EXPECT_EQ(DataManager::instance().user_data.coins_count, 900);
}

TEST(OptionsUI, CloseKeepsTouchesBlockedUntilThePanelHasFaded) {
  OptionsScene o;
  o.open_options();
  o.s.tap("GlobalCanvas/Options/Close");
  const double asked_at = o.s.now();
  EXPECT_TRUE(o.s.block.active_self());
  EXPECT_TRUE(o.anim.is_playing(game::kFadeoutClipName));
  // The taps advance the clock, and the one-second limit ends the loop even if the panel never
  // closes; the check after it then reports the failure.
  while (o.panel.active_self() && o.s.now() < asked_at + 1) {
    o.s.tap("GlobalCanvas/Play");
    ASSERT_EQ(o.ui_clicks(), 0) << "at " << o.s.now() - asked_at << " s into the fade";
  }
  EXPECT_FALSE(o.panel.active_self());
  EXPECT_NEAR(o.s.now() - asked_at, game::kPanelFadeSeconds, kFrame + 1e-4);
  EXPECT_FALSE(o.s.block.active_self());
  // The same tap now counts, which shows that the block screen and not a misplaced tap kept the
  // count at 0.
  o.s.tap("GlobalCanvas/Play");
  EXPECT_EQ(o.ui_clicks(), 1);

  // Hiding a panel that is already closed must not leave the block screen up.
  o.options.hide();
  EXPECT_FALSE(o.s.block.active_self());
  EXPECT_FALSE(o.panel.active_self());
}

TEST(ButtonSound, PlaysItsClipOnEveryClickOfItsButton) {
  OptionsScene o;
  AudioSource& ui = *o.audio_go.get_components<AudioSource>()[0];
  o.s.tap("GlobalCanvas/Play");
  o.s.tap("GlobalCanvas/Play");
  EXPECT_EQ(ui.play_count(), 2);
  EXPECT_EQ(ui.last_clip(), o.click);
  for (AudioSource* other :
       {o.audio_go.get_components<AudioSource>()[1], o.audio_go.get_components<AudioSource>()[2]})
    EXPECT_EQ(other->play_count(), 0) << "button clicks use the UI channel only";

  o.play.interactable = false;  // a button that does not click plays nothing
  o.s.tap("GlobalCanvas/Play");
  EXPECT_EQ(ui.play_count(), 2);
}

TEST(ButtonSound, WithoutAButtonDoesNothing) {
  OptionsScene o;
  GameObject& label = o.s.box("Title", {390, 1300, 300, 200}).game_object();
  // The Image gives the tap something to hit, so the silence comes from the missing Button and not
  // from a tap into empty space.
  label.add_component<Image>();
  label.add_component<ButtonSound>().clip = o.click;
  // The label was added after s.load(), so it gets a frame to start before it is tapped.
  o.s.w.run_frames(1);
  o.s.tap("GlobalCanvas/Title");
  for (AudioSource* src : o.audio_go.get_components<AudioSource>()) EXPECT_EQ(src->play_count(), 0);
  EXPECT_TRUE(o.s.w.log_lines().empty());
}
