#pragma once
// Frame and fixed time of a scene.

namespace engine {

/// The clock of a scene: frame delta (clamped), the fixed physics step, and game time.
/// Inside fixed steps `delta_time()` answers the fixed delta, so code reads one value everywhere.
class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  /// Seconds of the current frame (or the fixed delta while a fixed step runs).
  float delta_time() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
  /// Seconds of the current frame, even inside a fixed step.
  float frame_delta_time() const { return delta_time_; }
  /// The fixed physics step in seconds.
  float fixed_delta_time() const { return fixed_delta_time_; }
  /// Game time in seconds at the start of this frame (fixed-step time while a fixed step runs).
  float time() const { return static_cast<float>(in_fixed_step_ ? fixed_time_ : time_); }
  /// Game time as a double, for the scheduler.
  double time_precise() const { return in_fixed_step_ ? fixed_time_ : time_; }
  /// Game time of the last fixed step.
  float fixed_time() const { return static_cast<float>(fixed_time_); }
  /// The longest frame delta a tick accepts.
  float maximum_delta_time() const { return maximum_delta_time_; }
  /// Seconds since the scene began, paused frames included (scripts and pause menus wait by it);
  /// equal to `time()` in a scene that was never paused.
  double real_time() const { return real_time_; }
  /// Seconds of the current frame, also while the scene is paused (when `delta_time` is 0).
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  /// Number of frame ticks so far.
  long frame_count() const { return frame_count_; }
  /// Whether a fixed step is running now.
  bool in_fixed_step() const { return in_fixed_step_; }
  /// Changes the fixed step (tests, benchmarks).
  void set_fixed_delta_time(float dt) { fixed_delta_time_ = dt; }

 private:
  friend class Scene;
  float delta_time_ = 0;
  float fixed_delta_time_ = kFixedDeltaTime;
  float maximum_delta_time_ = kMaximumDeltaTime;
  double time_ = 0;
  double real_time_ = 0;
  float unscaled_delta_time_ = 0;
  double fixed_time_ = 0;
  double accumulator_ = 0;
  long frame_count_ = 0;
  bool in_fixed_step_ = false;
};

}  // namespace engine
