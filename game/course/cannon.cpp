/*
 * Spawns balls through a repeating call made by name: enabling schedules it and disabling cancels
 * it.
 */
#include "game/course/cannon.h"

#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"

namespace game {

void Cannon::on_enable() {
  invoke_repeating("fire", timer_delay, fire_timer);
}

void Cannon::on_disable() {
  cancel_invoke();
}

void Cannon::fire() {
  if (!ball_prefab) return;
  // At the root, so the ball outlives a deactivation of the course.
  engine::GameObject& ball =
      scene().instantiate(*ball_prefab, transform().position(), transform().rotation());
  ball_object = ball;
  // The new ball shares the cannon's rotation, so its forward is the firing direction. Without a
  // rigid body it appears but is not launched.
  if (auto* rb = ball.get_component<engine::Rigidbody>())
    rb->set_velocity(rb->forward() * fire_velocity);
}

const engine::MethodTable& Cannon::methods() const {
  static const auto table =
      engine::MethodTable::of<Cannon>(Behaviour::methods(), {{"fire", &Cannon::fire}});
  return table;
}

}  // namespace game
