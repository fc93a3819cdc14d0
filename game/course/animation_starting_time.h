#pragma once

#include "engine/animation/animator.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Starts the animation state "playanim" of its object at `start_time` on every activation, so
/// objects sharing an animation run out of step with one another.
class AnimationStartingTime : public engine::Behaviour {
 public:
  /// Normalised time (0 = start, 1 = end of the clip) at which the animation starts.
  float start_time = 0;

  /// Finds the animator the first time, then plays "playanim" on layer 0 from `start_time`.
  void on_enable() override;

 private:
  engine::Ref<engine::Animator> animator;
};

}  // namespace game
