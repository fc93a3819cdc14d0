// The game's sound as a player meets it, in the whole game scene: the music of each screen and
// its changes, and the mix of a whole scripted match (the tutorial, then a round-0 loss) read from
// the headless backend's rendered output, which must never come near clipping; the options'
// volume sliders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ad_network_scope.h"
#include "content/game_scene.h"
#include "engine/ads/test_ad_network.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/session_manager.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/audio_settings.h"
#include "game/ui/volume_slider.h"
#include "test_world.h"

namespace {

using game::GameplayController;
using game::GameState;

// Plays the built game scene by taps and simulated time and checks what the audio device is asked
// to play and what the mixer renders. Taps and match states drive the scene, the scene sets the
// theme and stingers on the engine's shared audio device, and music() and stinger() read them back
// from it. Tests that judge loudness start a capture before the part they measure and call
// catch_up(now()) before reading its statistics.
struct SoundWorld {
  std::shared_ptr<engine::ads::TestAdNetwork> net = std::make_shared<engine::ads::TestAdNetwork>();
  AdNetworkScope scope{net};
  TestWorld w;
  content::GameScene g = content::build_game_scene(w.scene);
  // The audio device is shared by the whole program, so a capture started in one test would
  // outlast it. `restore` is the last member and so is destroyed first, putting the headless
  // device back while the scene still exists, even when an assertion ends the test early.
  struct Restore {
    ~Restore() { engine::audio_device().use_headless(); }
  } restore;

  void tap(const std::string& path) {
    ASSERT_NE(w.scene.find(path), nullptr) << path;
    w.scene.service<engine::EventSystem>().tap(path);
    w.run_frames(1);
  }
  // The scene's own clock, not real time: a capture is brought up to this moment before it is
  // read.
  double now() const { return w.scene.time().time_precise(); }
  /// Runs until the match is in `state` (at most `seconds`).
  void run_until(GameState state, float seconds = 12) {
    // Checks the state before each frame, so it stops on the first frame that shows the wanted
    // state and runs none if the match is already there. Each frame counts as 1/60 s, so the
    // default 12 s allows about 720 frames before the assertion reports the state it got stuck in.
    for (float t = 0; t < seconds && g.match->gameState() != state; t += 1.0f / 60) w.run_frames(1);
    ASSERT_EQ(g.match->gameState(), state);
  }
  std::string music() const { return engine::audio_device().music(); }
  std::string stinger() const {
    return std::string(engine::audio_device().backend().mixer().last_stinger());
  }
};

class GameSoundTest : public ::testing::Test, public SoundWorld {};

}  // namespace

TEST_F(GameSoundTest, TheMusicFollowsTheScreens) {
  game::DataManager::instance().user_data.tuto_done = true;  // straight into the knockout
  w.run_seconds(1.2f);
  EXPECT_EQ(g.audio->theme(), "menu");
  EXPECT_EQ(music(), "menu");
  tap("GlobalCanvas/MainMenu/Customize");
  EXPECT_EQ(music(), "menu") << "the skin screen keeps the menu's theme";
  tap("GlobalCanvas/Customization/CustomizationPanel/Back");

  tap("GlobalCanvas/MainMenu/Play");
  EXPECT_EQ(music(), "menu") << "matchmaking keeps it too";
  // Rounds 0 to 2 play the race theme, end in "qualified" and go on through Next. Round 3 is the
  // final: it has its own theme, ends in "win", and its result is closed after the loop.
  for (int round = 0; round < 4; ++round) {
    run_until(GameState::COUNTDOWN);
    w.run_frames(2);
    EXPECT_EQ(music(), "") << "round " << round << ": the countdown is beeps over silence";
    EXPECT_EQ(stinger(), "count");
    run_until(GameState::GO);
    w.run_frames(1);
    EXPECT_EQ(stinger(), "go") << round;
    EXPECT_EQ(music(), round == 3 ? "final" : "race") << "round " << round;
    w.run_seconds(1);
    // Finishing is reported to the match directly, so the test needs no steering through the
    // course.
    g.match->player_finished_level();
    w.run_frames(1);
    ASSERT_EQ(g.match->gameState(), GameState::CLEARED);
    EXPECT_EQ(music(), "") << "the race's theme gives way to the result";
    EXPECT_EQ(stinger(), round == 3 ? "win" : "qualified") << round;
    // Long enough for the stinger to end and the menu's theme to take over again.
    w.run_seconds(6);
    EXPECT_EQ(music(), "menu") << round << ": after the stinger, the menu's theme";
    if (round < 3) tap("GlobalCanvas/GameplayUI/Result/Next");
  }
  tap("GlobalCanvas/GameplayUI/Result/Close");
  w.run_seconds(3);
  EXPECT_EQ(g.session->get_state(), game::SessionManager::SessionState::MAINMENU);
  EXPECT_EQ(music(), "menu");

  // A lost round: the losing stinger, then the menu's theme.
  tap("GlobalCanvas/MainMenu/Play");
  run_until(GameState::GO, 10);
  w.run_seconds(0.5f);
  tap("GlobalCanvas/GameplayUI/Go/Leave");
  ASSERT_EQ(g.match->gameState(), GameState::LOST);
  EXPECT_EQ(stinger(), "lose");
  EXPECT_EQ(music(), "");
  w.run_seconds(6);
  EXPECT_EQ(music(), "menu");
}

TEST_F(GameSoundTest, SoundOffSilencesTheMusicAndTheStingers) {
  auto& profile = game::DataManager::instance();
  // Both settings are written by one call, so the current vibration value is passed back
  // unchanged.
  profile.set_sound_vibration(false, profile.user_data.vibration_on);
  w.run_frames(1);
  // Started after the sound is off, so the peak covers only what is played under that setting.
  // Only the mixer's statistics are read here; the match test, which also reads the captured
  // samples, passes true.
  engine::HeadlessAudioBackend* capture = engine::audio_device().start_capture(false);
  ASSERT_NE(capture, nullptr);
  w.run_seconds(1.2f);
  tap("GlobalCanvas/MainMenu/Play");
  run_until(GameState::GO);
  w.run_seconds(1);
  EXPECT_EQ(music(), "race") << "the music still follows the screens, unheard";
  EXPECT_EQ(stinger(), "") << "no stinger starts while the sound is off";
  // The statistics cover what has been rendered, so the capture is brought up to the scene's time
  // first.
  capture->catch_up(now());
  // 0.0001 of full scale is -80 dB: silence, with room for rounding.
  EXPECT_LT(capture->mixer().stats().peak, 1e-4f);

  profile.set_sound_vibration(true, profile.user_data.vibration_on);
  w.run_seconds(2);
  capture->catch_up(now());
  // The peak was below 0.0001 a moment ago, so a value above 0.05 can only come from the two
  // seconds since the sound came back.
  EXPECT_GT(capture->mixer().stats().peak, 0.05f) << "on again, the theme is heard at once";
}

TEST_F(GameSoundTest, AScriptedMatchNeverPeaksAboveMinusOneDecibel) {
  // Started before the first frame, so the menu's music is part of the measurement too.
  engine::HeadlessAudioBackend* capture = engine::audio_device().start_capture(true);
  ASSERT_NE(capture, nullptr);
  w.run_seconds(1.2f);

  // The tutorial, won: the countdown, jumps, the winner's jingles over its stinger, the coins.
  tap("GlobalCanvas/MainMenu/Play");
  ASSERT_TRUE(g.match->is_tutorial());
  run_until(GameState::GO);
  for (int i = 0; i < 4; ++i) {
    tap("GlobalCanvas/GameplayUI/Controls/Jump");
    w.run_seconds(0.3f);
  }
  // Winning here also completes the tutorial, which is why the next Play must start round 0.
  g.match->player_finished_level();
  w.run_seconds(1.5f);
  tap("GlobalCanvas/GameplayUI/Result/Close");
  w.run_seconds(4);
  ASSERT_EQ(g.session->get_state(), game::SessionManager::SessionState::MAINMENU);

  // Round 0, lost by leaving: the losing jingle and stinger.
  tap("GlobalCanvas/MainMenu/Play");
  ASSERT_FALSE(g.match->is_tutorial());
  run_until(GameState::GO, 10);
  for (int i = 0; i < 3; ++i) {
    tap("GlobalCanvas/GameplayUI/Controls/Jump");
    w.run_seconds(0.4f);
  }
  tap("GlobalCanvas/GameplayUI/Go/Leave");
  // Outlasts the delay of the result screen and leaves three more seconds for the losing sounds to
  // be captured before Close.
  w.run_seconds(GameplayController::kLostScreenDelay + 3);
  tap("GlobalCanvas/GameplayUI/Result/Close");
  w.run_seconds(2);
  capture->catch_up(now());

  const engine::MixStats stats = capture->mixer().stats();
  // Full scale 1.0 is 0 dB. The floor of 1e-9 keeps the logarithm finite on silence, giving -180
  // dB instead of minus infinity.
  const double peak_db = 20 * std::log10(std::max(stats.peak, 1e-9f));
  // Printed for information only; the limits below apply to the output after the limiter.
  const double sum_db = 20 * std::log10(std::max(stats.peak_before_limiter, 1e-9f));
  std::printf("captured %.1f s: peak %.2f dBFS (%.2f dBFS before the limiter)\n",
              static_cast<double>(stats.frames) / capture->mixer().rate(), peak_db, sum_db);
  EXPECT_LE(peak_db, -1.0);
  int peak_sample = 0;
  // A second measurement, taken from the 16-bit samples themselves rather than the mixer's own
  // figure. std::abs works on int here, so a sample of -32768 becomes 32768 without overflow.
  for (std::int16_t s : capture->captured()) peak_sample = std::max(peak_sample, std::abs(s));
  // -1 dB is a factor of about 0.891, so the largest sample allowed is 29203 of 32767.
  EXPECT_LE(peak_sample, static_cast<int>(32767 * std::pow(10.0, -1.0 / 20)));
  // The ceiling alone would pass on a silent capture; this asks for at least about a quarter of
  // full scale.
  EXPECT_GT(peak_db, -12.0) << "the jingles were heard";
  // Frames divided by the rate are seconds, so more than 25 s must have been rendered.
  EXPECT_GT(stats.frames, 25 * capture->mixer().rate()) << "the whole match was captured";
}

TEST_F(GameSoundTest, TheOptionsSlidersSetStoreAndShowTheVolumes) {
  w.run_seconds(1.2f);
  tap("GlobalCanvas/MainMenu/Options");
  const std::string music_row = "GlobalCanvas/OptionsPanel/Card/Music";
  auto text = [&](const std::string& path) {
    return w.scene.find(path)->get_component<engine::Text>()->text;
  };
  EXPECT_EQ(text(music_row + "/Value"), "80%");
  EXPECT_EQ(text("GlobalCanvas/OptionsPanel/Card/Effects/Value"), "100%");

  // A tap in the middle of the track: half volume, heard at once and stored as the finger lifts.
  tap(music_row + "/Track");
  EXPECT_EQ(text(music_row + "/Value"), "50%");
  EXPECT_FLOAT_EQ(engine::audio_device().music_volume(), 0.5f);
  // The store keeps whole percents while the device works from 0 to 1, so 50 here is the 0.5
  // above.
  EXPECT_EQ(w.store.get(game::AudioSettings::kKey, ""),
            R"({"music_volume":50,"effects_volume":100})");

  // A drag along the effects track to a quarter of its length, and past its left end.
  auto* slider = w.scene.find("GlobalCanvas/OptionsPanel/Card/Effects/Track")
                     ->get_component<game::VolumeSlider>();
  ASSERT_NE(slider, nullptr);
  // The pointer positions are worked out from the track's rectangle on screen, so the test holds
  // whatever the layout or screen size.
  const engine::Rect r = w.scene.find("GlobalCanvas/OptionsPanel/Card/Effects/Track")
                             ->get_component<engine::RectTransform>()
                             ->screen_rect();
  // The drag handlers are called directly, because tap() gives no control over where on the track
  // the pointer lands.
  engine::PointerEventData drag;
  drag.position = {r.x + r.width * 0.25f, r.y + r.height / 2};
  slider->on_begin_drag(drag);
  slider->on_drag(drag);
  EXPECT_EQ(slider->value, 25);
  EXPECT_FLOAT_EQ(engine::audio_device().effects_volume(), 0.25f);
  // 100 units left of the track would be a negative volume; the slider must stop at 0.
  drag.position.x = r.x - 100;
  slider->on_drag(drag);
  EXPECT_EQ(slider->value, 0);
  slider->on_pointer_up(drag);
  EXPECT_EQ(w.store.get(game::AudioSettings::kKey, ""),
            R"({"music_volume":50,"effects_volume":0})");
  // The volumes have a key of their own and must not leak into the player's profile record.
  EXPECT_EQ(w.store.get(game::DataManager::kUserDataKey, "").find("volume"), std::string::npos);

  // Shown again as they were.
  tap("GlobalCanvas/OptionsPanel/Card/Close");
  w.run_seconds(1);
  tap("GlobalCanvas/MainMenu/Options");
  // Reopening the panel must show the values set above, including an effects volume of 0, which
  // must not be taken for unset and go back to 100%.
  EXPECT_EQ(text(music_row + "/Value"), "50%");
  EXPECT_EQ(text("GlobalCanvas/OptionsPanel/Card/Effects/Value"), "0%");
}
