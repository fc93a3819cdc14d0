#pragma once
// The autopilot's hands on the menus: it taps the real buttons the way a player does — play on the
// main menu, next round, collect (or collect with the ad) on the result screen — a moment after
// each screen appears, and gives a round up with the leave button when a race runs far too long.

#include <cstdint>
#include <functional>
#include <optional>

#include "app/frame_loop.h"
#include "app/game_handles.h"
#include "app/match_recorder.h"

namespace app {

/// Taps through the menus for a number of matches.
class MenuPilot : public FrameClient {
 public:
  /// Pointer id of the finger that taps the menus.
  static constexpr int kTapPointer = 13;

  /// How the pilot plays the menus.
  struct Settings {
    /// Matches to play.
    int matches = 1;
    /// Match k starts with the random source seeded with `seed` + k.
    std::uint64_t seed = 1;
    /// Collect rewards by watching the rewarded ad.
    bool collect_with_ad = false;
    /// Seconds a race may run before the pilot gives the round up.
    double give_up_after = 300;
    /// Seconds between a screen appearing and the tap on it.
    double think_time = 0.5;
  };

  /// A pilot over `game` that tells `recorder` of the matches it starts and rounds it leaves.
  MenuPilot(GameHandles game, MatchRecorder& recorder, Settings settings);

  /// Once the screen that is up has been up for the think time, taps its button (play, next,
  /// collect); in a race that has run past `give_up_after`, the leave button.
  void before_tick(engine::Scene& scene) override;
  /// The pilot's matches are work the run waits for.
  bool has_work() const override { return true; }
  /// Whether the matches asked for have been played.
  bool done() const override { return done_; }

  /// Called with each button the pilot taps, before the frame that delivers the tap.
  void set_tap_listener(std::function<void(engine::Button&)> listener) {
    tap_listener_ = std::move(listener);
  }

  /// Called with each seed the pilot starts a match from, before the frame of its play tap.
  void set_seed_listener(std::function<void(std::uint64_t)> listener) {
    seed_listener_ = std::move(listener);
  }

  /// Matches started so far.
  int matches_started() const { return started_; }
  /// Rounds it gave up.
  int rounds_left() const { return rounds_left_; }

 private:
  /// What is on screen, as far as the pilot's decisions go.
  enum class Screen { OTHER, MAIN_MENU, RACE, RESULT };
  Screen screen() const;
  /// Taps `button` when it is shown and can be pressed; false otherwise.
  bool tap(engine::Scene& scene, engine::Button* button);

  GameHandles game_;
  MatchRecorder& recorder_;
  std::function<void(engine::Button&)> tap_listener_;
  std::function<void(std::uint64_t)> seed_listener_;
  Settings settings_;
  Screen last_screen_ = Screen::OTHER;
  double screen_since_ = 0;
  double next_action_ = 0;
  int started_ = 0;
  int rounds_left_ = 0;
  bool ad_tried_ = false;
  bool done_ = false;
};

}  // namespace app
