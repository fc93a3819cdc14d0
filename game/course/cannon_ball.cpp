/*
 * Picks a random look for a fired ball, then schedules its removal by name.
 */
#include "game/course/cannon_ball.h"

#include "engine/scene/scene.h"

namespace game {

void CannonBall::start() {
  if (!balls.empty()) {
    // The size is passed as an exclusive upper bound: three looks give 0 to 2.
    const int look = random().range(0, static_cast<int>(balls.size()));
    if (engine::GameObject* chosen = balls[static_cast<std::size_t>(look)].get())
      chosen->set_active(true);
  }
  invoke("kill", 5);
}

void CannonBall::kill() {
  scene().destroy(game_object());
}

const engine::MethodTable& CannonBall::methods() const {
  static const auto table =
      engine::MethodTable::of<CannonBall>(Behaviour::methods(), {{"kill", &CannonBall::kill}});
  return table;
}

}  // namespace game
