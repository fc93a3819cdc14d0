/*
 * Tests calls requested by method name with a delay, optionally repeating. A Probe writes its name
 * and the called method to a Journal, the TestWorld advances time in frames of 1/60 s, and the
 * journal then shows what fired and in which order. Most tests run one frame before the request,
 * so that waking and starting are already over.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "test_world.h"

using V = std::vector<std::string>;

TEST(DelayedCalls, OneShotFiresOnTheFirstFrameAtOrAfterItsTime) {
  Journal j;
  TestWorld w;
  Probe& p = add_probe(w.make("P"), j);
  w.run_frames(1);
  p.invoke("ping", 0.1f);  // requested at t = 1/60: due at about 0.1167
  EXPECT_TRUE(p.is_invoking("ping"));
  int frame = 1;
  // Awake, enable and start fill the first three entries, so the fourth is the awaited ping. The
  // limit of 100 frames turns a call that never fires into a failure instead of an endless loop.
  while (j.entries.size() < 4) {
    w.run_frames(1);
    ++frame;
    ASSERT_LT(frame, 100);
  }
  EXPECT_EQ(j.entries.back(), "P:ping");
  EXPECT_EQ(frame, 7);  // 7/60 = 0.1167
  w.run_seconds(1);
  EXPECT_EQ(j.only("ping").size(), 1u);
  EXPECT_FALSE(p.is_invoking("ping"));
}

TEST(DelayedCalls, RepeatingAndCancel) {
  Journal j;
  TestWorld w;
  Probe& p = add_probe(w.make("P"), j);
  w.run_frames(1);
  p.invoke_repeating("ping", 0.5f, 0.25f);
  // The next repeat would be due 1.25 s after the request, well outside this run.
  w.run_seconds(1.01f);  // 0.5, 0.75, 1.0
  EXPECT_EQ(j.only("ping").size(), 3u);
  // Without a name every pending call of the behaviour is dropped. With a name, as further down,
  // only that method's calls go, so the pong requested alongside still fires.
  p.cancel_invoke();
  w.run_seconds(1);
  EXPECT_EQ(j.only("ping").size(), 3u);

  p.invoke("ping", 0.1f);
  p.invoke("pong", 0.1f);
  p.cancel_invoke("ping");
  w.run_seconds(0.2f);
  EXPECT_EQ(j.only("ping").size(), 3u);
  EXPECT_EQ(j.only("pong").size(), 1u);
}

TEST(DelayedCalls, ARepeatingCallOfZeroOrTinyRateFiresOnceAFrame) {
  // A rate of 0 or one far below a frame (a cannon at 1e-30 s) must neither hang the frame nor
  // fire more than once in it.
  for (const float rate : {0.0f, 1e-30f, 1e-6f, -0.0f}) {
    Journal j;
    TestWorld w;
    Probe& p = add_probe(w.make("P"), j);
    w.run_frames(1);
    p.invoke_repeating("ping", 0, rate);
    w.run_frames(30);
    // An exact count checks both sides: a call skipped in some frame would give fewer than 30, a
    // second one in the same frame more.
    EXPECT_EQ(j.only("ping").size(), 30u) << "rate " << rate;
    EXPECT_TRUE(p.is_invoking("ping")) << "rate " << rate;
  }
}

// Pending calls follow the clock and not the active or enabled state. The second half goes further
// and makes the request while the behaviour is already disabled.
TEST(DelayedCalls, FireOnInactiveObjectsAndDisabledBehaviours) {
  Journal j;
  TestWorld w;
  engine::GameObject& go = w.make("P");
  Probe& p = add_probe(go, j);
  w.run_frames(1);
  p.invoke("ping", 0.2f);
  go.set_active(false);
  w.run_seconds(0.3f);
  EXPECT_EQ(j.only("ping").size(), 1u);
  go.set_active(true);
  p.set_enabled(false);
  p.invoke("pong", 0.1f);
  w.run_seconds(0.2f);
  EXPECT_EQ(j.only("pong").size(), 1u);
}

TEST(DelayedCalls, DueTimeOrderThenRequestOrder) {
  Journal j;
  TestWorld w;
  Probe& a = add_probe(w.make("A"), j);
  Probe& b = add_probe(w.make("B"), j);
  w.run_frames(1);
  j.clear();
  b.invoke("ping", 0.05f);
  a.invoke("ping", 0.03f);
  a.invoke("pong", 0.05f);
  b.invoke("pong", 0.03f);
  w.run_seconds(0.1f);
  // Two calls are due at 0.03 s and two at 0.05 s. Within each pair the earlier request goes
  // first, so B's ping, requested before anything else, comes third.
  EXPECT_EQ(j.entries, (V{"A:ping", "B:pong", "B:ping", "A:pong"}));
}

TEST(DelayedCalls, ZeroDelayRequestedInsideACallRunsNextFrame) {
  Journal j;
  TestWorld w;
  Probe& p = add_probe(w.make("P"), j);
  w.run_frames(1);
  j.clear();
  // A chain of zero-delay calls must not spin inside one frame.
  struct Chain : engine::Behaviour {
    Probe* p = nullptr;
    int fired = 0;
    void again() {
      ++fired;
      // Requests itself while it is being fired, which is the case where a queue that rereads its
      // own end would never finish the frame.
      invoke("again", 0);
    }
    const engine::MethodTable& methods() const override {
      // Calls are found by name in this table, so the method has to be listed here. Passing the
      // base table keeps the inherited names reachable.
      static const auto t =
          engine::MethodTable::of<Chain>(Behaviour::methods(), {{"again", &Chain::again}});
      return t;
    }
  };
  auto& chain = p.game_object().add_component<Chain>();
  chain.invoke("again", 0);
  w.run_frames(3);
  EXPECT_EQ(chain.fired, 3);
}

TEST(DelayedCalls, UnknownNameIsAnErrorInTheLog) {
  Journal j;
  TestWorld w;
  Probe& p = add_probe(w.make("P"), j);
  w.run_frames(1);
  p.invoke("no_such_method", 0.1f);
  // An unknown name is logged at once and nothing is queued, so no call is left to fail later.
  EXPECT_FALSE(p.is_invoking("no_such_method"));
  EXPECT_TRUE(w.logged("no_such_method"));
  EXPECT_FALSE(p.call_method("nope"));
  EXPECT_TRUE(p.call_method("pong"));
  EXPECT_EQ(j.entries.back(), "P:pong");
}
