// The --stats line, and a paused frame backend (a played window without focus) holding the game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/stats_line.h"
#include "test_world.h"

using app::StatsLine;

TEST(StatsLine, SummarisesASecondOfFrames) {
  struct Case {
    std::vector<float> frames_ms;
    long draw_calls, triangles;
    double seconds;
    std::string line;
  };
  std::vector<float> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back(static_cast<float>(i));
  const Case cases[] = {
      {{16, 17, 15},
       30,
       3000000,
       1.0,
       "stats: 3 frames in 1.00 s, frame 16.00 ms median, 17.00 ms p99, 10.0 draw calls per frame, "
       "3.000 M triangles per second"},
      // The 99th percentile of 1..100 ms is the 99th value; the median the upper middle one.
      {hundred, 250, 500000, 2.0,
       "stats: 100 frames in 2.00 s, frame 51.00 ms median, 99.00 ms p99, 2.5 draw calls per "
       "frame, "
       "0.250 M triangles per second"},
      {{}, 0, 0, 1.0, "stats: no frames"},
  };
  for (Case c : cases)
    EXPECT_EQ(StatsLine::line(c.frames_ms, c.draw_calls, c.triangles, c.seconds), c.line);
}

namespace {

/// A backend that is paused for a given number of frames.
class PausingBackend : public app::FrameBackend {
 public:
  int paused_frames = 0;
  int shown = 0;
  bool begin_frame(engine::Scene&) override {
    if (paused_frames > 0)
      --paused_frames, pausing_ = true;
    else
      pausing_ = false;
    return true;
  }
  float frame_delta() override { return app::kFixedFrame; }
  void end_frame() override { ++shown; }
  bool paused() const override { return pausing_; }

 private:
  bool pausing_ = false;
};

}  // namespace

TEST(FrameLoop, APausedBackendNeitherTicksNorShows) {
  TestWorld w;
  PausingBackend backend;
  backend.paused_frames = 3;
  app::FrameLoop loop(w.scene, backend);
  app::Limits limits;
  limits.frames = 5;
  EXPECT_EQ(loop.run(limits), app::RunEnd::LIMIT);
  EXPECT_EQ(loop.frames(), 5) << "paused frames are not frames of the game";
  EXPECT_NEAR(w.scene.time().time_precise(), 5 * app::kFixedFrame, 1e-5);
  EXPECT_EQ(backend.shown, 4) << "shown are the frames drawn, but the last";
}
