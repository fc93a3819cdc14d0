/*
 * Checks the screen, app and input services of a scene. The screen and app tests call a setter and
 * read the result at once. The input tests queue events and then call run_frames, since an event
 * reaches frame_events() and the held state only in a frame's event step. KeyProbe notes what a
 * behaviour sees in update(), which ties the key state to the order of steps within a frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/app.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "test_world.h"

using namespace engine;

TEST(Screen, IsAPortraitPhoneUntilToldOtherwise) {
  TestWorld w;
  Screen& screen = w.scene.service<Screen>();
  EXPECT_EQ(screen.width(), 1080);
  EXPECT_EQ(screen.height(), 1920);
  EXPECT_TRUE(screen.is_portrait());
  EXPECT_EQ(screen.safe_area(), (Rect{0, 0, 1080, 1920}));

  screen.set_safe_area({0, 60, 1080, 1800});  // a notch at the top, a bar at the bottom
  EXPECT_EQ(screen.safe_area(), (Rect{0, 60, 1080, 1800}));
  // Spans x from -10 to 1990 and y from 0 to 2000, so cutting it to 1080 x 1920 leaves the whole
  // screen.
  screen.set_safe_area({-10, 0, 2000, 2000});
  EXPECT_EQ(screen.safe_area(), (Rect{0, 0, 1080, 1920})) << "clipped to the screen";

  // Shrunk first, so that the check after set_size can tell a reset from a safe area that was
  // already the whole screen.
  screen.set_safe_area({0, 0, 1080, 1800});
  screen.set_size(1920, 1080);
  EXPECT_FALSE(screen.is_portrait());
  EXPECT_EQ(screen.safe_area(), (Rect{0, 0, 1920, 1080}))
      << "a new size starts with the whole screen safe";
  EXPECT_FLOAT_EQ(screen.aspect(), 16.0f / 9.0f);

  // A zero in one dimension refuses the whole size; the valid 500 is not taken either.
  screen.set_size(0, 500);
  EXPECT_EQ(screen.width(), 1920);
  EXPECT_TRUE(w.logged("Screen size 0 x 500 is not valid; keeping 1920 x 1080"));
}

TEST(Screen, TellsItsListenersWhileTheyLive) {
  TestWorld w;
  Screen& screen = w.scene.service<Screen>();
  int calls = 0;
  // Only the token's lifetime matters, not its value. The screen must not share ownership of it,
  // or reset() below would leave the listener registered.
  auto token = std::make_shared<int>(0);
  screen.add_change_listener(token, [&] { ++calls; });
  screen.set_size(720, 1280);
  screen.set_safe_area({0, 0, 720, 1250});
  token.reset();
  screen.set_size(1080, 1920);
  EXPECT_EQ(calls, 2);
}

TEST(App, RecordsTheFrameRateAndMultiTouchTheGameAsksFor) {
  TestWorld w;
  App& app = w.scene.service<App>();
  EXPECT_EQ(app.target_frame_rate(), -1);
  EXPECT_TRUE(app.multi_touch_enabled());
  app.set_target_frame_rate(60);
  app.set_multi_touch_enabled(false);
  EXPECT_EQ(app.target_frame_rate(), 60);
  EXPECT_FALSE(app.multi_touch_enabled());
  // Zero reads back as -1, the value from before a rate was set.
  app.set_target_frame_rate(0);
  EXPECT_EQ(app.target_frame_rate(), -1);
  EXPECT_FALSE(app.quit_requested());
  app.quit();
  EXPECT_TRUE(app.quit_requested());
}

namespace {
/// Reads the input state in update(), as a behaviour that polls keys would.
class KeyProbe : public Behaviour {
 public:
  std::vector<std::string> seen;
  void update() override {
    Input& in = scene().service<Input>();
    // The flags are independent, so one entry can join two: "pressed held" in the frame of the
    // press, "up released" in that of the release.
    seen.push_back(std::string(in.key_pressed(Key::SPACE) ? "pressed " : "") +
                   (in.key_held(Key::SPACE) ? "held" : "up") +
                   (in.key_released(Key::SPACE) ? " released" : ""));
  }
};
}  // namespace

TEST(Input, QueuedEventsAreDeliveredInTheNextEventStepInOrder) {
  TestWorld w;
  Input& in = w.scene.service<Input>();
  KeyProbe& probe = w.make("Probe").add_component<KeyProbe>();
  // The indexes below rely on this order: down 0, move 1, key 2, text 3.
  in.press({10, 20}, 3);
  in.move({15, 25}, 3);
  in.press_key(Key::SPACE);
  in.type_text("hi");
  EXPECT_EQ(in.queued_count(), 4u);
  EXPECT_TRUE(in.frame_events().empty());
  w.run_frames(1);
  ASSERT_EQ(in.frame_events().size(), 4u);
  EXPECT_EQ(in.frame_events()[0].type, InputEventType::POINTER_DOWN);
  EXPECT_EQ(in.frame_events()[1].position, Vec2(15, 25));
  EXPECT_EQ(in.frame_events()[3].text, "hi");
  EXPECT_TRUE(in.pointer_held(3));
  EXPECT_EQ(in.pointer_position(3), Vec2(15, 25));
  EXPECT_EQ(in.pointer_count(), 1);
  // A frame without new events leaves the key held, which gives the probe its middle entry.
  w.run_frames(1);
  EXPECT_TRUE(in.frame_events().empty()) << "each event is delivered once";
  in.release_key(Key::SPACE);
  in.release({15, 25}, 3);
  w.run_frames(1);
  EXPECT_EQ(in.pointer_count(), 0);
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"pressed held", "held", "up released"}));
}

TEST(Input, MouseHoverIsNotAPress) {
  TestWorld w;
  Input& in = w.scene.service<Input>();
  in.move({100, 100}, kMousePointerId);
  w.run_frames(1);
  EXPECT_FALSE(in.pointer_held(kMousePointerId));
  EXPECT_EQ(in.frame_events().size(), 1u);
}

TEST(Input, EventsFromAnotherThreadWaitForTheMainThread) {
  TestWorld w;
  Input& in = w.scene.service<Input>();
  std::thread t([&] {
    for (int i = 0; i < 1000; ++i) in.move({float(i), 0});
  });
  // Joining before the frame runs makes the count exact: all 1000 moves are queued by then, the
  // last with x = 999.
  t.join();
  w.run_frames(1);
  ASSERT_EQ(in.frame_events().size(), 1000u);
  EXPECT_EQ(in.frame_events().back().position.x, 999);
}

TEST(Input, EventListenersRunInTheEventStepBeforeAnyUpdate) {
  TestWorld w;
  Input& in = w.scene.service<Input>();
  KeyProbe& probe = w.make("Probe").add_component<KeyProbe>();
  std::vector<std::string> order;
  // Zero means not added yet. This needs listener ids other than zero, or the first listener would
  // add another on its next run.
  int second = 0;
  const int first = in.add_event_listener([&] {
    order.push_back(std::string("listener ") + (in.key_pressed(Key::SPACE) ? "pressed" : "-") +
                    " after " + std::to_string(probe.seen.size()) + " updates");
    // One added while the listeners run waits for the next frame; one removed is not called.
    if (second == 0) second = in.add_event_listener([&] { order.push_back("second"); });
  });
  w.run_frames(1);
  in.press_key(Key::SPACE);
  w.run_frames(1);
  // The first listener has run in two frames, the second in one. With the first gone, the next
  // frame adds just "second", and the last frame adds nothing.
  in.remove_event_listener(first);
  w.run_frames(1);
  in.remove_event_listener(second);
  w.run_frames(1);
  EXPECT_EQ(order,
            (std::vector<std::string>{"listener - after 0 updates",
                                      "listener pressed after 1 updates", "second", "second"}));
}
