/*
 * Tests how a tick divides its time and in which order it calls services and behaviours.
 * StepService counts fixed steps and can journal the service hooks; TimeProbe records the delta
 * time seen by fixed and ordinary updates. Fixed steps consume accumulated time in pieces of 0.02
 * s, so their number per frame varies while their length does not.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "test_world.h"

using V = std::vector<std::string>;

namespace {
/// A service that journals the frame steps it is called in.
class StepService : public engine::SceneService {
 public:
  using SceneService::SceneService;
  Journal* journal = nullptr;
  int fixed_steps = 0;
  void fixed_step(float dt) override {
    ++fixed_steps;
    last_dt = dt;
    if (journal) journal->add("svc", "physics");
  }
  void process_events() override {
    if (journal) journal->add("svc", "events");
  }
  void animate(float) override {
    if (journal) journal->add("svc", "animate");
  }
  void render() override {
    if (journal) journal->add("svc", "render");
  }
  float last_dt = 0;
};

class TimeProbe : public engine::Behaviour {
 public:
  // The value -1 marks an update that hasn't run, as neither delta can be negative.
  float fixed_dt_seen = -1, dt_seen = -1;
  void fixed_update() override { fixed_dt_seen = time().delta_time(); }
  void update() override { dt_seen = time().delta_time(); }
};
}  // namespace

TEST(FrameLoop, FixedStepsAtSixtyFramesPerSecond) {
  TestWorld w;
  auto& svc = w.scene.service<StepService>();
  std::vector<int> per_frame;
  for (int i = 0; i < 6; ++i) {
    const int before = svc.fixed_steps;
    w.run_frames(1);
    per_frame.push_back(svc.fixed_steps - before);
  }
  // One frame adds 0.0167 s, short of a 0.02 s step, so the first has none. The second brings the
  // total to 0.0333 s, enough for one, and by the sixth 0.1 s has paid for five.
  EXPECT_EQ(per_frame, (std::vector<int>{0, 1, 1, 1, 1, 1}));
  w.run_frames(54);
  EXPECT_EQ(svc.fixed_steps, 50);  // one second: 50 steps of 0.02 s
  EXPECT_FLOAT_EQ(svc.last_dt, 0.02f);
  EXPECT_NEAR(w.scene.time().fixed_time(), 1.0f, 1e-5f);
}

TEST(FrameLoop, DeltaTimeIsClampedAndFixedInsideFixedSteps) {
  TestWorld w;
  auto& svc = w.scene.service<StepService>();
  auto& probe = w.make("T").add_component<TimeProbe>();
  w.scene.tick(2.0f);  // a long stall counts as 1/3 s
  EXPECT_NEAR(w.scene.time().time(), 1.0f / 3.0f, 1e-6f);
  // A third of a second holds 16 whole steps of 0.02 s, which is 0.32 s; the remainder is too
  // short for a seventeenth.
  EXPECT_EQ(svc.fixed_steps, 16);
  EXPECT_FLOAT_EQ(probe.dt_seen, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(probe.fixed_dt_seen, 0.02f);
  // A negative or NaN length adds no time, but the tick still counts as a frame, so the count
  // below is 3 while the clock stands still.
  w.scene.tick(-1.0f);
  w.scene.tick(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(w.scene.time().time(), 1.0f / 3.0f, 1e-6f);
  EXPECT_EQ(w.scene.time().frame_count(), 3);
}

TEST(FrameLoop, StepsRunInTheirOrder) {
  Journal j;
  TestWorld w;
  auto& svc = w.scene.service<StepService>();
  Probe& p = add_probe(w.make("P"), j, true);
  w.run_frames(1);
  // Attached after the first frame, so only the second is journaled. That is also the first frame
  // long enough in total to include a fixed step.
  svc.journal = &j;
  j.clear();
  w.scene.main_thread_queue().post([&] { j.add("queue", "event"); });
  p.invoke("ping", 0);
  p.on_update_do = [&](Probe& self) {
    // Requested in the middle of update, yet the object still gets its delayed call and late
    // update; disable and destroy come after render.
    w.scene.destroy(self.game_object());
    self.on_update_do = nullptr;
  };
  w.run_frames(1);
  EXPECT_EQ(j.entries,
            (V{"P:fixed", "svc:physics", "queue:event", "svc:events", "P:update", "P:ping",
               "svc:animate", "P:late", "svc:render", "P:disable", "P:destroy"}));
}
