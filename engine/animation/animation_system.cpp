#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animated_behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace engine {

void AnimatedBehaviour::join_animation() {
  if (joined_) return;
  joined_ = true;
  scene().service<AnimationSystem>().add(*this);
}

void AnimationSystem::add(AnimatedBehaviour& behaviour) {
  entries_.push_back({&behaviour, behaviour.lifetime()});
}

void AnimationSystem::animate(float dt) {
  // Events may add behaviours (they wait for the next step) or destroy and deactivate objects
  // (checked before each advance), so walk by index over the entries present at the start.
  // The entries keep each lifetime block alive until the erase below, so plain pointers to them
  // outlast a reallocation of the list by an event.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    AnimatedBehaviour* const b = entries_[i].behaviour;
    const Lifetime* const life = entries_[i].life.get();
    if (life->alive && b->is_active_and_enabled()) b->advance(dt);
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.life->alive; });
}

void AnimationSystem::animate_paused(float dt) {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    AnimatedBehaviour* const b = entries_[i].behaviour;
    const Lifetime* const life = entries_[i].life.get();
    if (life->alive && b->runs_while_paused() && b->is_active_and_enabled()) b->advance(dt);
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.life->alive; });
}

}  // namespace engine
