/*
 * Restarts the animation at its offset on each activation, keeping the animator once found.
 */
#include "game/course/animation_starting_time.h"

#include "engine/scene/game_object.h"

namespace game {

void AnimationStartingTime::on_enable() {
  if (!animator) animator = game_object().get_component<engine::Animator>();
  if (animator) animator->play("playanim", 0, start_time);
}

}  // namespace game
