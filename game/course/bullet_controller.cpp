#include "game/course/bullet_controller.h"

#include "engine/scene/game_object.h"

namespace game {

void BulletController::awake() {
  tranform_parent = transform().parent();
  transform().set_parent(nullptr, true);
  reset_bullet();
}

void BulletController::reset_bullet() {
  fired = false;
  game_object().set_active(false);
}

void BulletController::fire(float new_speed) {
  // A bullet that starts hidden in the scene has not left its muzzle yet: waking it does that
  // (and hides it) before the flight begins.
  if (!awoken()) game_object().set_active(true);
  engine::Transform* muzzle = tranform_parent.get();
  const engine::Vec3 from = muzzle ? muzzle->position() : transform().position();
  const engine::Quat facing = muzzle ? muzzle->rotation() : transform().rotation();
  transform().set_position_and_rotation(from, facing);
  speed = new_speed;
  starting_position = from;
  game_object().set_active(true);
  fired = true;
}

void BulletController::fixed_update() {
  if (!fired) return;
  // A fixed distance per step, not scaled by time.
  transform().translate(engine::dir::forward * speed, engine::Space::SELF);
  if (engine::distance(transform().position(), starting_position) >= kRange) reset_bullet();
}

}  // namespace game
