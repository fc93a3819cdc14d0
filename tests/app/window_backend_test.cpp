// The SDL2 window backend, on SDL's offscreen driver (no display needed). The events are made
// by hand, so these tests include SDL to build them.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/platform/frame_pacer.h"
#include "engine/platform/input.h"
#include "engine/platform/pointer_id_map.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_window.h"
#include "sdl_events.h"
#include "test_world.h"

using namespace engine;

namespace {

// Feeds hand-made SDL events to a real window and checks the input events, held keys and pointers
// the game sees; the pointer id map and the frame pacer are also tested on their own. WindowWorld
// ties a test world to a 320 x 480 window, and deliver() passes events straight to the window's
// handler, then runs one frame so that the input service's list for that frame can be read.
// pointers() and keys() cut that list down to what a test compares. Most tests pump the window
// once before they deliver anything. The driver name is an environment variable, shared by the
// whole process.
struct WindowWorld {
  // First, before the window: SDL reads the driver when it starts.
  bool offscreen = setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0;
  TestWorld w;
  SdlWindow window{[] {
    WindowOptions o;
    o.width = 320;
    o.height = 480;
    return o;
  }()};
  Input& input = w.scene.service<Input>();

  /// Delivers events and runs one frame; returns what the frame's event step saw.
  std::vector<InputEvent> deliver(const std::vector<SDL_Event>& events) {
    for (const SDL_Event& e : events) window.handle_event(e, w.scene);
    w.run_frames(1);
    return input.frame_events();
  }
};

using namespace sdl_events;

// The defaulted comparison is exact, floats included, so the expected positions must be values a
// float holds exactly, such as 459.5.
struct Seen {
  InputEventType type;
  int pointer;
  Vec2 position;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Leaves out keys and text by name, so another kind of pointer event, a cancel for instance, stays
// in the list and breaks a comparison that does not expect it.
std::vector<Seen> pointers(const std::vector<InputEvent>& events) {
  std::vector<Seen> out;
  for (const InputEvent& e : events)
    if (e.type != InputEventType::KEY_DOWN && e.type != InputEventType::KEY_UP &&
        e.type != InputEventType::TEXT)
      out.push_back({e.type, e.pointer_id, e.position});
  return out;
}

// Keeps the order of arrival, which the tests compare too: a release has to come before the press
// that replaces it.
std::vector<std::pair<InputEventType, Key>> keys(const std::vector<InputEvent>& events) {
  std::vector<std::pair<InputEventType, Key>> out;
  for (const InputEvent& e : events)
    if (e.type == InputEventType::KEY_DOWN || e.type == InputEventType::KEY_UP)
      out.emplace_back(e.type, e.key);
  return out;
}

}  // namespace

TEST(SdlWindow, TheScreenFollowsTheDrawableSize) {
  WindowWorld ww;
  EXPECT_EQ(ww.window.video_driver(), "offscreen");
  EXPECT_TRUE(ww.window.pump_events(ww.w.scene));
  EXPECT_EQ(ww.w.scene.service<Screen>().width(), 320);
  EXPECT_EQ(ww.w.scene.service<Screen>().height(), 480);
  // The size is compared after another pump, so that the window has had a chance to pass it on to
  // Screen.
  ww.window.set_size(400, 300);
  ww.window.pump_events(ww.w.scene);
  EXPECT_EQ(ww.w.scene.service<Screen>().width(), ww.window.drawable_width());
  EXPECT_EQ(ww.w.scene.service<Screen>().height(), ww.window.drawable_height());
  EXPECT_EQ(ww.window.drawable_width(), 400);
}

TEST(SdlWindow, TheMouseIsPointerMinusOneWithYUp) {
  WindowWorld ww;
  ww.window.pump_events(ww.w.scene);
  // Seven events go in and four come out. The press at (10, 20) lands on the pixel's centre with y
  // turned over: x is 10 + 0.5 and y is 480 - 20 - 0.5 = 459.5.
  const auto seen = pointers(ww.deliver({
      mouse_motion(5, 5),  // hover, before any button
      mouse_button(SDL_MOUSEBUTTONDOWN, 10, 20), mouse_motion(30, 40),
      mouse_button(SDL_MOUSEBUTTONDOWN, 30, 40, 0, SDL_BUTTON_RIGHT),  // only the left button
      mouse_button(SDL_MOUSEBUTTONUP, 30, 40),
      mouse_button(SDL_MOUSEBUTTONUP, 30, 40),  // an up without a down is dropped
  }));
  const int id = kMousePointerId;
  EXPECT_EQ(seen, (std::vector<Seen>{{InputEventType::POINTER_MOVE, id, {5.5f, 474.5f}},
                                     {InputEventType::POINTER_DOWN, id, {10.5f, 459.5f}},
                                     {InputEventType::POINTER_MOVE, id, {30.5f, 439.5f}},
                                     {InputEventType::POINTER_UP, id, {30.5f, 439.5f}}}));
}

TEST(SdlWindow, FingersTakeTheLowestFreeIdAndTheirMouseEchoesAreIgnored) {
  WindowWorld ww;
  ww.window.pump_events(ww.w.scene);
  // SDL gives finger positions as fractions of the window with y down, so (0.25, 0.75) becomes
  // 0.25 * 320 = 80 and (1 - 0.75) * 480 = 120. No half pixel is added here, unlike for the mouse.
  const auto seen = pointers(ww.deliver({
      finger(SDL_FINGERDOWN, 101, 0.25f, 0.75f),
      mouse_button(SDL_MOUSEBUTTONDOWN, 80, 360, SDL_TOUCH_MOUSEID),  // SDL's echo of the touch
      finger(SDL_FINGERDOWN, 202, 0.5f, 0.5f), finger(SDL_FINGERUP, 101, 0.25f, 0.75f),
      finger(SDL_FINGERDOWN, 303, 1, 0),  // takes the freed 0
      finger(SDL_FINGERMOTION, 202, 0.5f, 0.25f),
      finger(SDL_FINGERMOTION, 999, 0.5f, 0.25f),                // never went down
      finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),  // the mouse as a touch
  }));
  using T = InputEventType;
  EXPECT_EQ(seen, (std::vector<Seen>{{T::POINTER_DOWN, 0, {80, 120}},
                                     {T::POINTER_DOWN, 1, {160, 240}},
                                     {T::POINTER_UP, 0, {80, 120}},
                                     {T::POINTER_DOWN, 0, {320, 480}},
                                     {T::POINTER_MOVE, 1, {160, 360}}}));
}

TEST(SdlWindow, KeysMapOntoOursAndOnlyEditingKeysRepeat) {
  WindowWorld ww;
  ww.window.pump_events(ww.w.scene);
  // The repeat of space vanishes while that of backspace arrives as a second KEY_DOWN. The
  // keypad's Enter reports as RETURN, and caps lock gives no event.
  const auto seen = keys(ww.deliver({
      key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYDOWN, SDLK_SPACE, true),  // a held jump is one jump
      key(SDL_KEYDOWN, SDLK_BACKSPACE), key(SDL_KEYDOWN, SDLK_BACKSPACE, true),
      key(SDL_KEYUP, SDLK_SPACE), key(SDL_KEYDOWN, SDLK_q), key(SDL_KEYDOWN, SDLK_7),
      key(SDL_KEYDOWN, SDLK_KP_ENTER), key(SDL_KEYDOWN, SDLK_CAPSLOCK),  // not one of ours
  }));
  using T = InputEventType;
  EXPECT_EQ(seen, (std::vector<std::pair<T, Key>>{{T::KEY_DOWN, Key::SPACE},
                                                  {T::KEY_DOWN, Key::BACKSPACE},
                                                  {T::KEY_DOWN, Key::BACKSPACE},
                                                  {T::KEY_UP, Key::SPACE},
                                                  {T::KEY_DOWN, Key::Q},
                                                  {T::KEY_DOWN, Key::NUM_7},
                                                  {T::KEY_DOWN, Key::RETURN}}));
  // Q went down and never came up, so it is still held after the frame.
  EXPECT_TRUE(ww.input.key_held(Key::Q));
}

TEST(SdlWindow, TypedTextArrivesOnlyWhileAFieldWantsIt) {
  WindowWorld ww;
  ww.window.pump_events(ww.w.scene);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Bob");
  // Sends the same text event on each call, so the three stages differ only in whether a field
  // wants text.
  auto typed = [&] {
    std::string out;
    for (const InputEvent& e : ww.deliver({text}))
      if (e.type == InputEventType::TEXT) out += e.text;
    return out;
  };
  EXPECT_EQ(typed(), "");
  ww.input.set_text_input_active(true);
  // Setting the flag alone is not enough for the check below: the pump carries it over to SDL,
  // which then reports text input as active.
  ww.window.pump_events(ww.w.scene);
  EXPECT_TRUE(SDL_IsTextInputActive());
  EXPECT_EQ(typed(), "Bob");
  ww.input.set_text_input_active(false);
  ww.window.pump_events(ww.w.scene);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST(SdlWindow, LosingFocusLetsGoOfHeldKeysAndPointers) {
  WindowWorld ww;
  ww.window.pump_events(ww.w.scene);
  ww.deliver({key(SDL_KEYDOWN, SDLK_LEFT), mouse_button(SDL_MOUSEBUTTONDOWN, 1, 1),
              finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
  ASSERT_TRUE(ww.input.key_held(Key::LEFT));
  ASSERT_EQ(ww.input.pointer_count(), 2);
  // The mouse button and the finger are both still down here, so one focus event must end two
  // pointers, each with its own cancel, as well as the held key.
  const auto events = ww.deliver({window_event(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_FALSE(ww.input.key_held(Key::LEFT));
  EXPECT_EQ(ww.input.pointer_count(), 0);
  int cancels = 0;
  for (const InputEvent& e : events) cancels += e.type == InputEventType::POINTER_CANCEL;
  EXPECT_EQ(cancels, 2);
  EXPECT_TRUE(keys(ww.deliver({key(SDL_KEYUP, SDLK_LEFT)})).empty())
      << "the late key-up of a key already let go is dropped";
}

TEST(SdlWindow, AGamepadPlaysAsTheKeys) {
  WindowWorld ww;
  ww.window.pump_events(ww.w.scene);
  // The stick acts as a key that is down or up, so only changes of state give events: 20000
  // presses RIGHT, 12000 adds nothing and 2000 releases it. Going from -30000 to 30000 without a
  // stop in the middle has to release UP before it presses DOWN, or both would be held at once.
  // DOWN is still held at the end.
  const auto seen = keys(ww.deliver({
      pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
      pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A),
      pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 20000),   // right
      pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 12000),   // still right: inside the dead band
      pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 2000),    // let go
      pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -30000),  // up (SDL's y points down)
      pad_axis(SDL_CONTROLLER_AXIS_LEFTY, 30000),   // straight through to down
      pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000),  // the right stick is not mapped
  }));
  using T = InputEventType;
  EXPECT_EQ(seen, (std::vector<std::pair<T, Key>>{{T::KEY_DOWN, Key::SPACE},
                                                  {T::KEY_UP, Key::SPACE},
                                                  {T::KEY_DOWN, Key::RIGHT},
                                                  {T::KEY_UP, Key::RIGHT},
                                                  {T::KEY_DOWN, Key::UP},
                                                  {T::KEY_UP, Key::UP},
                                                  {T::KEY_DOWN, Key::DOWN}}));
}

TEST(SdlWindow, ClosingTheWindowEndsThePump) {
  WindowWorld ww;
  EXPECT_TRUE(ww.window.pump_events(ww.w.scene));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Goes through SDL's own queue rather than handle_event, because the pump's return value is what
  // is tested.
  SDL_PushEvent(&quit);
  EXPECT_FALSE(ww.window.pump_events(ww.w.scene));
  EXPECT_TRUE(ww.window.close_requested());
}

TEST(SdlWindow, AVideoDriverThatIsNotThereIsAOneLineError) {
  // The last argument, 1, overwrites the value set before. The name has to be put back below
  // before another window can open.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  try {
    SdlWindow window;
    FAIL() << "opened a window on a driver that does not exist";
  } catch (const WindowError& e) {
    const std::string what = e.what();
    // rfind with start position 0 can match only at the beginning, so this asks whether the
    // message starts with the text.
    EXPECT_EQ(what.rfind("cannot start the video system: ", 0), 0u) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlWindow again;  // a failed start leaves nothing behind
  EXPECT_EQ(again.video_driver(), "offscreen");
}

TEST(SdlWindow, WindowPointsMapToPixelCentresOfTheDrawable) {
  // A high-density display: the drawable has twice the pixels of the window's points.
  EXPECT_EQ(SdlWindow::to_screen_point({0, 0}, {100, 50}, {200, 100}), Vec2(1, 99));
  // The last point of the window: x is (99 + 0.5) * 2 = 199, and y is 100 - (49 + 0.5) * 2 = 1,
  // counted from the bottom.
  EXPECT_EQ(SdlWindow::to_screen_point({99, 49}, {100, 50}, {200, 100}), Vec2(199, 1));
}

// A finger is known by its device and its number together. A new one gets the lowest id not in
// use, so 1 is handed out again after its release although 2 is still taken.
TEST(PointerIdMap, FingersKeepTheirIdUntilTheyLift) {
  PointerIdMap ids;
  EXPECT_EQ(ids.press(1, 50), 0);
  EXPECT_EQ(ids.press(1, 60), 1);
  EXPECT_EQ(ids.press(2, 50), 2) << "the same finger number on another device is another finger";
  EXPECT_EQ(ids.press(1, 50), 0) << "a finger whose release was lost keeps its id";
  EXPECT_EQ(ids.release(1, 60), 1);
  EXPECT_EQ(ids.release(1, 60), std::nullopt);
  EXPECT_EQ(ids.press(1, 70), 1);
  EXPECT_EQ(ids.find(2, 50), 2);
  // Returns the ids that were still down, in ascending order, and leaves the map empty, so the
  // next press starts from 0 again.
  EXPECT_EQ(ids.release_all(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ids.size(), 0u);
  EXPECT_EQ(ids.press(9, 9), 0);
}

TEST(FramePacer, KeepsARhythmAndRestartsItAfterAStall) {
  using namespace std::chrono_literals;
  // The time is passed in with each call, so the test neither sleeps nor depends on the speed of
  // the machine.
  FramePacer pacer;
  pacer.set_target_frame_rate(50);
  const auto t0 = FramePacer::Clock::time_point{} + 1h;
  // At 50 frames a second a frame lasts 20 ms, and the first call sets the rhythm from the time it
  // is given.
  EXPECT_EQ(pacer.next_frame(t0), t0 + 20ms);
  // A frame that ran 5 ms late: the next deadline stays on the rhythm.
  EXPECT_EQ(pacer.next_frame(t0 + 25ms), t0 + 40ms);
  EXPECT_EQ(pacer.next_frame(t0 + 41ms), t0 + 60ms);
  // A stall of half a second: start again from now rather than race through 25 frames.
  EXPECT_EQ(pacer.next_frame(t0 + 560ms), t0 + 560ms);
  // The rhythm now counts from the restart: 560 + 20 = 580, although this call came at 565.
  EXPECT_EQ(pacer.next_frame(t0 + 565ms), t0 + 580ms);

  // A rate of -1 selects the default rate.
  pacer.set_target_frame_rate(-1);
  EXPECT_EQ(pacer.target_frame_rate(), FramePacer::kDefaultFrameRate);
}
