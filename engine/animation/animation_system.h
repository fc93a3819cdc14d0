#pragma once
// The scene service behind step 6 of the frame: animators and clip players advance by the frame's
// delta time and their clips' events call behaviour methods.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/scene_service.h"

namespace engine {

class AnimatedBehaviour;
struct Lifetime;

/// Advances the scene's animated behaviours in the order they joined.
class AnimationSystem : public SceneService {
 public:
  using SceneService::SceneService;

  /// Adds a behaviour to the step (it leaves by itself once destroyed).
  void add(AnimatedBehaviour& behaviour);
  /// Advances every joined behaviour that is active and enabled.
  void animate(float dt) override;
  /// Advances only the joined behaviours that run while the scene is paused.
  void animate_paused(float dt) override;
  /// Number of behaviours taking part (destroyed ones drop out at the next step).
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    AnimatedBehaviour* behaviour;
    std::shared_ptr<Lifetime> life;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
