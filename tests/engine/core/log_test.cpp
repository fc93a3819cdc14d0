/*
 * Tests log capture, the callback that fires once, and the queue that holds tasks from other
 * threads until it is drained.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include "engine/core/callbacks.h"
#include "engine/core/main_thread_queue.h"

#include <thread>

TEST(Log, CaptureSeesLinesWhileItLives) {
  std::vector<std::string> outer_lines;
  {
    engine::LogCapture capture;
    engine::log().info("first");
    engine::debug_log("second");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"first", "second"}));
    // Part of a line is enough: "cond" is found inside "second".
    EXPECT_TRUE(capture.contains("cond"));
  }
  engine::LogCapture later;
  engine::log().info("third");
  EXPECT_EQ(later.lines(), (std::vector<std::string>{"third"}));
}

TEST(Callbacks, OneShotRunsOnceAndMayRegisterAgain) {
  engine::OneShot<int> shot;
  int calls = 0;
  // The first callback must be released before it runs, or clearing it afterwards would wipe out
  // the one it registers. The sum traces this: 1, then 1 + 100 * 1 = 101, then no change.
  shot.set([&](int v) {
    calls += v;
    shot.set([&](int w) { calls += 100 * w; });  // a new registration from inside the callback
  });
  shot.fire(1);
  EXPECT_EQ(calls, 1);
  shot.fire(1);
  EXPECT_EQ(calls, 101);
  shot.fire(1);
  EXPECT_EQ(calls, 101);
  EXPECT_FALSE(shot);
}

TEST(MainThreadQueue, TasksFromOtherThreadsRunInOrderOnDrain) {
  engine::MainThreadQueue q;
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 3; ++i) q.post([&order, i] { order.push_back(i); });
  });
  t.join();
  EXPECT_TRUE(order.empty());
  q.post([&] { q.post([&] { order.push_back(99); }); });  // posted while draining: next drain
  q.drain();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  q.drain();
  EXPECT_EQ(order.back(), 99);
}
