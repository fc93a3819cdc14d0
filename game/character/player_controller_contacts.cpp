/*
 * Picks a response by the tag of the other object. Entering a volume switches the character state
 * or stores a checkpoint, staying in one pushes the body and sets bonus factors, and leaving puts
 * those factors back to 1. The factors act later, when the motor's physics step multiplies its
 * drive, braking and speed cap by them.
 */
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/bots/check_point_zone.h"
#include "game/character/player_controller.h"

// The character's contacts with the course: the volumes it enters, stays in and leaves, and the
// solid touch that ends a dive.

namespace game {

using engine::ForceMode;
using engine::Vec3;

void PlayerController::on_trigger_enter(engine::Collider& other) {
  const engine::GameObject& go = other.game_object();
  if (go.compare_tag("Finish_Trigger")) {
    if (player_state == PlayerState::GO) set_state(PlayerState::WIN);
  } else if (go.compare_tag("Obstacle_Trigger")) {
    set_state(PlayerState::DEATH);
  } else if (go.compare_tag("CheckPoint_Zone")) {
    checkpoint_zone = go.get_component<CheckPointZone>();
  }
}

void PlayerController::on_trigger_stay(engine::Collider& other) {
  if (!rigidbody) return;
  const engine::GameObject& go = other.game_object();
  if (go.compare_tag("Boost_Pad")) {
    rigidbody->add_force(other.transform().forward() * 20.0f, ForceMode::ACCELERATION);
    bonus_max_velocity = 1.5f;
  } else if (go.compare_tag("Slime")) {
    bonus_move_speed = 0.6f;
    bonus_max_velocity = 1.2f;
    // In IDLE the braking force is multiplied by this, so a character on slime brakes at a tenth
    // of the usual rate and slides.
    run_acceleration_bonus = 0.1f;
  } else if (go.compare_tag("Boost_Disc")) {
    const Vec3 d = other.transform().position() - rigidbody->position();
    // A quarter turn of d in the horizontal plane, so the force swirls round the disc while 0.45
    // of it pulls inward. With d = (1, 0, 0), t is (0, 0, 1) and the acceleration is (6.75, 0,
    // 15).
    const Vec3 t = engine::normalized(Vec3(-d.z, 0, d.x));
    rigidbody->add_force(15.0f * (t + 0.45f * engine::normalized(d)), ForceMode::ACCELERATION);
  } else if (go.compare_tag("Bumper")) {
    const Vec3 p = rigidbody->position() - other.transform().position();
    jump_vector = engine::normalized(Vec3(p.x, 0, p.z)) * bump_force;
    jump_vector.y = bump_force_y;
    if (go.name() == "Player") {
      rigidbody->add_force(jump_vector * 10.0f, ForceMode::ACCELERATION);
    } else {
      rigidbody->add_force(jump_vector, ForceMode::VELOCITY_CHANGE);
      bonus_max_velocity = 3;
    }
    // Cleared because process_control would otherwise apply the same impulse again.
    jump_vector = Vec3(0);
  } else if (go.compare_tag("Pusher")) {
    set_action_state(PlayerActionState::STUNNED);
    // Must follow set_action_state, which zeroes the timer on a change.
    action_timer = 0.1f;
    jump_vector = other.transform().forward() * push_force;
    jump_vector.y = push_force_y;
    // Stopping the body first makes the push independent of the approach speed.
    rigidbody->set_velocity(Vec3(0));
    rigidbody->add_force(jump_vector, ForceMode::VELOCITY_CHANGE);
    jump_vector = Vec3(0);
    bonus_max_velocity = 3;
  }
}

void PlayerController::on_trigger_exit(engine::Collider& /*other*/) {
  bonus_move_speed = 1;
  bonus_max_velocity = 1;
  run_acceleration_bonus = 1;
}

void PlayerController::on_collision_enter(const engine::Collision& collision) {
  if (collision.game_object && collision.game_object->compare_tag("Obstacle_Trigger")) return;
  if (action_state == PlayerActionState::DIVE_START || action_state == PlayerActionState::DIVE_END)
    set_action_state(PlayerActionState::DIVE_LAND);
}

}  // namespace game
