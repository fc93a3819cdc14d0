#pragma once
// Frame pacing for the windowed game: it keeps a steady rhythm at the app's target frame rate,
// and after a stall (a breakpoint, a dragged window) it starts the rhythm afresh instead of
// rushing through the frames it missed.

#include <chrono>

namespace engine {

/// Decides when each frame starts and measures the frame delta.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  /// Frames per second when the app leaves the rate to the platform (App's -1).
  static constexpr int kDefaultFrameRate = 60;

  /// Paces at `fps` frames per second; 0 or less means kDefaultFrameRate.
  void set_target_frame_rate(int fps) { fps_ = fps > 0 ? fps : kDefaultFrameRate; }
  /// The frame rate paced at.
  int target_frame_rate() const { return fps_; }
  /// Length of one frame at the target rate.
  Clock::duration period() const;

  /// When the next frame should begin, for a frame that ended at `now`: one period after the
  /// previous deadline, or `now` itself when that is more than a period ago.
  Clock::time_point next_frame(Clock::time_point now);
  /// Sleeps until the next frame is due and returns the seconds since the previous call. The
  /// first call returns at once with one period: the first frame starts the rhythm.
  float wait();

 private:
  int fps_ = kDefaultFrameRate;
  bool started_ = false;
  Clock::time_point deadline_{};
  Clock::time_point last_{};
};

}  // namespace engine
