#pragma once
// Base of the components the scene's animation step advances: the animator and the clip player.

#include "engine/scene/behaviour.h"

namespace engine {

/// A behaviour advanced in step 6 of every frame tick while it is active and enabled.
class AnimatedBehaviour : public Behaviour {
 public:
  /// Advances by one frame of `dt` seconds; the animation system calls it.
  virtual void advance(float dt) = 0;

 protected:
  /// Joins the scene's animation step; later calls do nothing.
  void join_animation();

 private:
  bool joined_ = false;
};

}  // namespace engine
