/*
 * Plays the menus by working out each frame which screen is up and, once it may act, sending a
 * press and release at the centre of a button. Its progress comes from the MatchRecorder: the
 * number of finished matches picks the next seed and tells when to stop. Two clocks hold taps
 * back, screen_since_ after a change of screen and next_action_ after a tap.
 */
#include "app/menu_pilot.h"

#include "engine/core/random.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"

namespace app {

namespace {

/// After a tap, the pilot leaves the screen alone this long (a fade, a screen change).
constexpr double kAfterTap = 1.0;
/// After the ad button, this long for the ad to load, play and close.
constexpr double kAdPatience = 15.0;

bool shown(const engine::Button* b) {
  return b && b->game_object().active_in_hierarchy() && b->interactable;
}

}  // namespace

MenuPilot::MenuPilot(GameHandles game, MatchRecorder& recorder, Settings settings)
    : game_(std::move(game)), recorder_(recorder), settings_(settings) {}

MenuPilot::Screen MenuPilot::screen() const {
  const game::GameplayController* match = game_.match.get();
  if (!match) return Screen::OTHER;
  // Tested before the match state, so a result screen that is showing wins even while the state is
  // GO.
  if (game_.result_screen && game_.result_screen->game_object().active_in_hierarchy())
    return Screen::RESULT;
  if (match->gameState() == game::GameState::GO) return Screen::RACE;
  if (match->gameState() == game::GameState::INACTIVE && game_.main_menu &&
      game_.main_menu->active_in_hierarchy())
    return Screen::MAIN_MENU;
  return Screen::OTHER;
}

bool MenuPilot::tap(engine::Scene& scene, engine::Button* button) {
  if (!shown(button)) return false;
  const auto* rect = button->game_object().get_component<engine::RectTransform>();
  if (!rect) return false;
  const engine::Vec2 centre = rect->screen_rect().center();
  engine::Input& input = scene.service<engine::Input>();
  input.press(centre, kTapPointer);
  input.release(centre, kTapPointer);
  if (tap_listener_) tap_listener_(*button);
  // True means the press and release were sent, not that the button reacted.
  return true;
}

void MenuPilot::before_tick(engine::Scene& scene) {
  if (done_) return;
  const double now = scene.time().time_precise();
  const Screen s = screen();
  if (s != last_screen_) {
    last_screen_ = s;
    screen_since_ = now;
    ad_tried_ = false;
  }
  // Both waits must be over: with a think time of 0.5 s, a screen that appears at 10.0 s is tapped
  // from 10.5 s, and after a tap at 10.5 s nothing more happens before 11.5 s.
  if (now < next_action_ || now - screen_since_ < settings_.think_time) return;

  switch (s) {
    case Screen::MAIN_MENU:
      if (recorder_.matches_finished() >= settings_.matches) {
        done_ = true;
        return;
      }
      if (recorder_.in_match()) return;  // on its way out of a match
      {
        // A tap that a fade swallowed is tried again with the same seed a moment later.
        const int k = recorder_.matches_finished();
        // With `seed` 7 the first match gets 7 and the second 8; k moves on only when the recorder
        // sees a match end.
        const std::uint64_t seed = settings_.seed + static_cast<std::uint64_t>(k);
        engine::random().set_seed(seed);
        if (seed_listener_) seed_listener_(seed);
        recorder_.set_next_match_seed(seed);
        if (tap(scene, game_.play_button.get())) started_ = k + 1;
      }
      next_action_ = now + kAfterTap;
      return;
    case Screen::RESULT: {
      game::LevelCompleteUI& result = *game_.result_screen;
      if (tap(scene, result.next_button.get())) {
        next_action_ = now + kAfterTap;
        return;
      }
      // One ad per showing of the result screen: if the screen is still up after the 15 s, the
      // close button is tried instead.
      if (settings_.collect_with_ad && !ad_tried_ && tap(scene, result.collect_button.get())) {
        ad_tried_ = true;
        next_action_ = now + kAdPatience;
        return;
      }
      if (tap(scene, result.close_button.get())) next_action_ = now + kAfterTap;
      return;
    }
    case Screen::RACE:
      if (recorder_.race_seconds(scene) > settings_.give_up_after &&
          tap(scene, game_.leave_button.get())) {
        // Told before the frame runs, so the recorder knows the round was given up when it sees
        // the lives drop.
        recorder_.note_left();
        ++rounds_left_;
        next_action_ = now + kAfterTap;
      }
      return;
    case Screen::OTHER:
      return;
  }
}

}  // namespace app
