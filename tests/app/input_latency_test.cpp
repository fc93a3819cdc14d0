// How soon the player's character answers the controls: the game scene with the desktop controls,
// fed hand-made SDL events through the window backend (on SDL's offscreen driver) as a mouse, a
// keyboard and a gamepad make them. A touch, a key or a pad change moves the character in the
// first physics step after the frame that receives it, and a jump press is read in that frame.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "ad_network_scope.h"
#include "content/desktop_controls.h"
#include "content/game_scene.h"
#include "engine/ads/test_ad_network.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/sdl_window.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "sdl_events.h"
#include "test_world.h"

namespace {

using engine::Vec2;

using namespace sdl_events;

/// The game in a window (offscreen), in the tutorial's race.
struct WindowedRace {
  // First, before the window: SDL reads the driver when it starts.
  bool offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0;
  AdNetworkScope scope{std::make_shared<engine::ads::TestAdNetwork>()};
  TestWorld w;
  content::GameScene g = content::build_game_scene(w.scene);
  engine::SdlWindow window{engine::WindowOptions{}};

  WindowedRace() {
    content::add_desktop_controls(w.scene, g);
    window.pump_events(w.scene);  // the screen takes the window's size
    w.run_seconds(1.2f);
    w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MainMenu/Play");
    w.run_seconds(game::GameplayController::kMatchmakingTime +
                  game::GameplayController::kCountdownTime + 0.3f);
  }
  void send(const SDL_Event& e) { window.handle_event(e, w.scene); }
  /// A screen pixel (y up) as a window point (y down).
  Vec2 window_point(Vec2 pixel) const {
    const float sx = static_cast<float>(window.drawable_width()) / 540;
    const float sy = static_cast<float>(window.drawable_height()) / 960;
    return {pixel.x / sx, (static_cast<float>(window.drawable_height()) - pixel.y) / sy};
  }
  Vec2 ring_centre() const { return g.stick->base_transform->screen_rect().center(); }
  float horizontal_speed() const {
    const engine::Vec3 v = g.player->rigidbody->velocity();
    return std::hypot(v.x, v.z);
  }
  /// Lets the character brake to a stop.
  void settle() {
    for (int i = 0; i < 120 && horizontal_speed() > 0.01f; ++i) w.run_frames(1);
  }
};

/// One way of steering: what it sends to start a run towards screen x `side` (+1 right, -1 left),
/// and what ends it.
struct Control {
  const char* name;
  std::function<void(WindowedRace&)> before;  // sent a few frames ahead (a finger lands)
  std::function<void(WindowedRace&, int side)> change;
  std::function<void(WindowedRace&, int side)> end;
};

/// What one change measured.
struct Answer {
  int frames = -1;       // frames after the receiving one until the velocity changed
  int steps = -1;        // physics steps after the receiving frame until it changed
  int step_frames = -1;  // frames after the receiving one until the first physics step ran
};

Answer measure(WindowedRace& r, const Control& c, int side) {
  if (c.before) c.before(r);
  r.w.run_frames(2);
  const float rest = r.horizontal_speed();
  c.change(r, side);
  r.w.run_frames(1);  // the frame that receives the change
  const double step = r.w.scene.time().fixed_delta_time();
  const double t0 = r.w.scene.time().fixed_time();
  Answer a;
  for (int frames = 0; frames <= 10 && a.frames < 0; ++frames) {
    const int steps = static_cast<int>(std::lround((r.w.scene.time().fixed_time() - t0) / step));
    if (steps >= 1 && a.step_frames < 0) a.step_frames = frames;
    if (std::abs(r.horizontal_speed() - rest) > 0.05f) {
      a.frames = frames;
      a.steps = steps;
    }
    r.w.run_frames(1);
  }
  c.end(r, side);
  r.w.run_frames(2);
  r.settle();
  return a;
}

}  // namespace

TEST(InputLatency, TouchKeyAndPadMoveTheCharacterInTheNextPhysicsStep) {
  auto finger_at = [](WindowedRace& r, int side) {
    return r.window_point(r.ring_centre() + Vec2(static_cast<float>(side) * 80, 0));
  };
  const Control controls[] = {
      {"a finger dragging the stick",
       [](WindowedRace& r) {
         r.send(mouse_button(SDL_MOUSEBUTTONDOWN, r.window_point(r.ring_centre())));
       },
       [&](WindowedRace& r, int side) { r.send(mouse_motion(finger_at(r, side))); },
       [&](WindowedRace& r, int side) {
         r.send(mouse_button(SDL_MOUSEBUTTONUP, finger_at(r, side)));
       }},
      {"an arrow key", nullptr,
       [](WindowedRace& r, int side) {
         r.send(key(SDL_KEYDOWN, side > 0 ? SDLK_RIGHT : SDLK_LEFT));
       },
       [](WindowedRace& r, int side) {
         r.send(key(SDL_KEYUP, side > 0 ? SDLK_RIGHT : SDLK_LEFT));
       }},
      {"a d-pad button", nullptr,
       [](WindowedRace& r, int side) {
         r.send(pad_button(SDL_CONTROLLERBUTTONDOWN, side > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                                              : SDL_CONTROLLER_BUTTON_DPAD_LEFT));
       },
       [](WindowedRace& r, int side) {
         r.send(pad_button(SDL_CONTROLLERBUTTONUP, side > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                                            : SDL_CONTROLLER_BUTTON_DPAD_LEFT));
       }},
      {"a pad's stick", nullptr,
       [](WindowedRace& r, int side) {
         r.send(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(side * 30000)));
       },
       [](WindowedRace& r, int) { r.send(pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 0)); }},
  };
  for (const Control& c : controls) {
    WindowedRace r;
    ASSERT_EQ(r.g.player->player_state, game::PlayerState::GO);
    // Six runs, each a frame later than the last, cover every phase of the 50 Hz physics step
    // under 60 Hz frames; they go right and left in turn so the character stays on its start.
    for (int run = 0; run < 6; ++run) {
      r.w.run_frames(run);
      const Answer a = measure(r, c, run % 2 == 0 ? 1 : -1);
      const std::string what = std::string(c.name) + ", run " + std::to_string(run) + ": " +
                               std::to_string(a.frames) + " frames, " + std::to_string(a.steps) +
                               " physics steps";
      EXPECT_EQ(a.steps, 1) << what << "; the first physics step after the frame moves it";
      // One frame in six runs no physics step; the next step is then a frame later.
      EXPECT_EQ(a.frames, a.step_frames) << what;
      EXPECT_LE(a.frames, 2) << what;
    }
  }
}

TEST(InputLatency, AtOneStepAFrameEveryChangeIsOneFrame) {
  // With frames as long as the physics step, "the next physics step" is "the next frame".
  WindowedRace r;
  ASSERT_EQ(r.g.player->player_state, game::PlayerState::GO);
  const float step = r.w.scene.time().fixed_delta_time();
  struct Case {
    const char* name;
    SDL_Event down, up;
  };
  const Vec2 centre = r.window_point(r.ring_centre());
  const Case cases[] = {
      {"a finger", mouse_motion(centre + Vec2(80, 0)), mouse_button(SDL_MOUSEBUTTONUP, centre)},
      {"an arrow key", key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYUP, SDLK_LEFT)},
      {"a d-pad button", pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
       pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "a finger") r.send(mouse_button(SDL_MOUSEBUTTONDOWN, centre));
    r.w.scene.tick(step);
    const float rest = r.horizontal_speed();
    r.send(c.down);
    r.w.scene.tick(step);  // receives it
    r.w.scene.tick(step);
    EXPECT_GT(std::abs(r.horizontal_speed() - rest), 0.05f) << c.name << " took more than a frame";
    r.send(c.up);
    r.w.run_frames(2);
    r.settle();
  }
}

TEST(InputLatency, AJumpPressIsReadInTheFrameThatReceivesIt) {
  WindowedRace r;
  ASSERT_EQ(r.g.player->player_state, game::PlayerState::GO);
  struct Case {
    const char* name;
    SDL_Event down, up;
  };
  const Case cases[] = {
      {"space", key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE)},
      {"the pad's A", pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
       pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(r.g.player->action_state, game::PlayerActionState::IDLE) << c.name;
    r.send(c.down);
    r.w.run_frames(1);
    EXPECT_EQ(r.g.player->action_state, game::PlayerActionState::CHARGE)
        << c.name << ": the crouch of the jump starts in the frame the press arrives";
    r.send(c.up);
    r.w.run_seconds(2);  // up and down again
  }
}
