#pragma once
// The playback of one clip on one object: where it is in time, the curves it writes and the events
// it fires. The clip player and every layer of the animator each hold one.

#include <cstdint>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/scene/behaviour.h"

namespace engine {

/// Playback state of one clip. Events may start, stop or replace the clip from inside `step`;
/// the cursor notices and stops working on the clip it was stepping.
class ClipCursor {
 public:
  /// Times closer than this count as equal, so an event at a clip's end fires once even when
  /// frame times add up to a hair less than the length.
  static constexpr double kTimeEpsilon = 1e-5;

  /// Starts `clip` at `time` seconds into it. The next step samples exactly that time (and fires
  /// the events placed there) without advancing, so a clip lasts its length from the frame it
  /// was started in, like a delayed call.
  void start(AnimationClipRef clip, double time);
  /// Stops: nothing is written or fired until the next start.
  void stop();
  /// Whether a clip is playing.
  bool playing() const { return clip_ != nullptr; }
  /// Whether the clip playing has neither curves nor events: its step runs no other code, so
  /// nothing it does can switch its owner off.
  bool passive() const { return clip_ && clip_->curves().empty() && clip_->events().empty(); }
  /// The clip playing, or null.
  const AnimationClipRef& clip() const { return clip_; }
  /// Seconds into the clip.
  double time() const { return time_; }
  /// Time as a fraction of the clip's length (1 for a zero-length clip).
  float normalized_time() const;
  /// Changes with every start and stop; lets callers see that an event replaced the clip.
  std::uint64_t generation() const { return generation_; }

  /// Advances by `dt` × `speed` seconds, writes the curves onto the object of `owner` and its
  /// children, and calls the events reached on that object's behaviours. Stops firing once an
  /// event disables or deactivates `owner`.
  void step(float dt, float speed, Behaviour& owner);

 private:
  // The step itself. `kPlays` false is the step of a clip with neither curves nor events, which
  // can only move the time: the same arithmetic on the time, without sampling or firing.
  template <bool kPlays>
  void advance(float dt, float speed, Behaviour& owner);
  void sample(const AnimationClip& clip, GameObject& target);
  // Fires the events in (from, to] (or at `from` only, for the first sample); false when an event
  // started or stopped this cursor.
  bool fire(const AnimationClip& clip, double from, double to, bool first_sample, Behaviour& owner,
            std::uint64_t generation);

  // Whether the clip stepped under `generation` may go on: not replaced, owner still running.
  bool still_running(const Behaviour& owner, std::uint64_t generation) const;

  AnimationClipRef clip_;
  double time_ = 0;
  bool first_sample_ = false;
  std::uint64_t generation_ = 0;
  std::vector<bool> reported_;  // curves whose missing target has been logged since the start
};

}  // namespace engine
