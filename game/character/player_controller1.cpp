/*
 * Drives a character with nested state machines: the character state gates the ticks, and within
 * GO a control state picks standing, running, jumping or diving. Frame ticks turn input into
 * control states, which set drag, speed targets, caps and a pending jump_vector; physics steps
 * turn those into forces on the rigid body. Jumps and dives also carry a phase: animation_ended
 * moves START to UP and ends LAND, while the ground probe lets UP become LAND, so a jump needs
 * both to finish.
 */
#include "game/character/player_controller1.h"

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/bots/bot_controller.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"

namespace game {

namespace {

using engine::ForceMode;
using engine::Quat;
using engine::Vec3;

VirtualStick* match_stick() {
  GameplayController* m = GameplayController::instance.get();
  PlayerInput* input = m ? m->player_input.get() : nullptr;
  return input ? input->virtual_stick.get() : nullptr;
}

}  // namespace

void PlayerController1::awake() {
  rigidbody = game_object().get_component<engine::Rigidbody>();
}

const engine::MethodTable& PlayerController1::methods() const {
  static const auto table = engine::MethodTable::of<PlayerController1>(
      Behaviour::methods(), {{"animation_ended", &PlayerController1::animation_ended}});
  return table;
}

void PlayerController1::first_init(int /*skin_index*/, bool is_bot) {
  is_local = !is_bot;
  if (is_bot && !bot_controller) bot_controller = &game_object().add_component<BotController>();
  set_state(PlayerState::INACTIVE);
}

void PlayerController1::set_ready(Vec3 spawn_pos, Quat spawn_rot) {
  is_grounded = true;
  if (VirtualStick* stick = match_stick()) stick->reset();
  transform().set_position(spawn_pos);
  transform().set_rotation(spawn_rot);
  // Without this, the next physics steps would turn the body back towards its old target.
  rotation_target = spawn_rot;
  if (is_local) {
    GameplayController* m = GameplayController::instance.get();
    if (CameraController* cam = m ? m->camera_controller.get() : nullptr) {
      cam->set_target(
          engine::Ref<engine::Transform>(rigidbody ? rigidbody->transform() : transform()), false);
      cam->snap_to_target();
    }
  }
  set_state(PlayerState::READY);
}

void PlayerController1::set_go() {
  set_state(PlayerState::GO);
}

// Entry actions run only on a change. The new state is stored first, so code called from the
// actions already sees it. WIN and LOST notify the match only when entered from GO, so a second
// finish contact reports nothing.
void PlayerController1::set_state(PlayerState new_state) {
  const PlayerState old_state = player_state;
  player_state = new_state;
  if (old_state == new_state) return;
  GameplayController* m = GameplayController::instance.get();
  switch (new_state) {
    case PlayerState::INACTIVE:
      game_object().set_active(false);
      set_control_state(PlayerControlState::IDLE);
      break;
    case PlayerState::READY:
      if (old_state == PlayerState::INACTIVE) {
        game_object().set_active(true);
        set_control_state(PlayerControlState::IDLE);
      }
      break;
    case PlayerState::GO:
      set_control_state(PlayerControlState::IDLE);
      break;
    case PlayerState::RAGDOLL:
    case PlayerState::DEATH:
      break;
    case PlayerState::WIN:
      if (old_state == PlayerState::GO && is_local && m) m->player_finished_level();
      break;
    case PlayerState::LOST:
      if (old_state == PlayerState::GO && is_local && m) m->player_lost_level();
      break;
  }
}

void PlayerController1::on_trigger_enter(engine::Collider& other) {
  if (other.game_object().compare_tag("Finish_Trigger") && player_state == PlayerState::GO &&
      is_local)
    set_state(PlayerState::WIN);
}

void PlayerController1::update() {
  if (player_state != PlayerState::GO) return;
  if (is_local) update_input();
  update_control();
}

void PlayerController1::late_update() {
  if (player_state != PlayerState::GO) return;
  update_animation();
}

// The probe comes first so that the gravity decision uses this step's result.
void PlayerController1::fixed_update() {
  if (player_state != PlayerState::GO) return;
  update_grounded();
  process_control();
  if (!is_grounded) apply_gravity();
}

void PlayerController1::update_input() {
  VirtualStick* stick = match_stick();
  if (!stick) return;
  movement_vector = Vec3(stick->axis.x, 0, stick->axis.y);
  stick_velocity = stick->velocity;
  // Tested before the velocity, so a tap with zero stick velocity still counts as TAP rather than
  // IDLE.
  if (stick->is_tap()) {
    player_input_state = PlayerInputState::TAP;
    stick->reset();
  } else if (stick_velocity == 0) {
    player_input_state = PlayerInputState::IDLE;
  } else if (stick->is_swipe()) {
    player_input_state = PlayerInputState::SWIPE;
    stick->reset();
  } else if (stick->is_stick()) {
    // A held drag keeps whatever the input was.
  } else {
    player_input_state = PlayerInputState::STICK;
  }
}

// Only UP can land: during START the character may still stand on the ground, which would end the
// jump at once.
void PlayerController1::landing_check() {
  if (jump_state == JumpState::UP && is_grounded) {
    jump_state = JumpState::LAND;
    play_jump_anim();
  }
}

void PlayerController1::update_control() {
  using C = PlayerControlState;
  using I = PlayerInputState;
  switch (player_control_state) {
    case C::IDLE:
      if (player_input_state == I::STICK) {
        set_control_state(C::RUN);
      } else if (player_input_state == I::TAP) {
        // Set before the state change, because entering JUMP plays the clip of the current phase
        // and an earlier jump may have left LAND here.
        jump_state = JumpState::START;
        set_control_state(C::JUMP);
      }
      break;
    case C::RUN:
      if (player_input_state == I::IDLE) set_control_state(C::IDLE);
      break;
    case C::JUMP:
      if (player_input_state == I::TAP) {
        jump_state = JumpState::START;
        set_control_state(C::DIVE);
      } else {
        landing_check();
      }
      break;
    case C::DIVE:
      landing_check();
      break;
    case C::WAIT:
      break;
  }
}

void PlayerController1::set_control_state(PlayerControlState new_state) {
  if (new_state == player_control_state) return;
  // Stored before the entry actions because play_jump_anim chooses between jump and dive clips by
  // it.
  player_control_state = new_state;
  switch (new_state) {
    case PlayerControlState::WAIT:
      break;
    case PlayerControlState::IDLE:
      set_animation_state(PlayerAnimSate::IDLE);
      if (rigidbody) rigidbody->set_drag(drag_ground_idle);
      move_speed_target = 0;
      max_velocity = max_velocity_ground;
      break;
    case PlayerControlState::RUN:
      set_animation_state(PlayerAnimSate::RUN);
      if (rigidbody) rigidbody->set_drag(drag_ground_run);
      max_velocity = max_velocity_ground;
      move_speed_target = run_speed;
      break;
    case PlayerControlState::JUMP: {
      play_jump_anim();
      if (rigidbody) rigidbody->set_drag(drag_air);
      max_velocity = max_velocity_air;
      move_speed_target = run_air_speed;
      const float speed = rigidbody ? engine::length(rigidbody->velocity()) : 0;
      const Vec3 fwd = rigidbody ? rigidbody->forward() : transform().forward();
      // Current speed relative to the air cap scales the forward part: at speed 5 with a cap of 10
      // and jump_force 10, the jump is 10 up plus 5 forward; from standstill it goes straight up.
      const float ratio = max_velocity != 0 ? speed / max_velocity : 0;
      jump_vector = engine::dir::up * jump_force + (fwd * jump_force) * ratio;
      break;
    }
    // No push is prepared here, unlike in JUMP: animation_ended sets the dive's jump_vector when
    // the START clip ends.
    case PlayerControlState::DIVE:
      play_jump_anim();
      if (rigidbody) rigidbody->set_drag(drag_air);
      move_speed_target = 0;
      max_velocity = max_velocity_air;
      break;
  }
}

void PlayerController1::set_animation_state(PlayerAnimSate new_anim_state) {
  if (new_anim_state == anim_state) return;
  if (animator) animator->set_integer("State", static_cast<int>(new_anim_state));
  anim_state = new_anim_state;
}

void PlayerController1::play_jump_anim() {
  const bool dive = player_control_state == PlayerControlState::DIVE;
  switch (jump_state) {
    case JumpState::START:
      set_animation_state(dive ? PlayerAnimSate::DIVE_START : PlayerAnimSate::JUMP_START);
      break;
    case JumpState::UP:
      set_animation_state(dive ? PlayerAnimSate::DIVE : PlayerAnimSate::JUMP_UP);
      break;
    case JumpState::LAND:
      set_animation_state(dive ? PlayerAnimSate::DIVE_LAND : PlayerAnimSate::JUMP_LAND);
      break;
  }
}

// A clip ending in UP changes nothing, since only landing_check leaves that phase.
void PlayerController1::animation_ended() {
  if (player_control_state == PlayerControlState::JUMP) {
    if (jump_state == JumpState::LAND) {
      set_control_state(PlayerControlState::IDLE);
    } else if (jump_state == JumpState::START) {
      jump_state = JumpState::UP;
      play_jump_anim();
    }
  } else if (player_control_state == PlayerControlState::DIVE) {
    if (jump_state == JumpState::LAND) {
      set_control_state(PlayerControlState::IDLE);
    } else if (jump_state == JumpState::START) {
      if (rigidbody) {
        // Dropping the old velocity gives the dive the same launch however fast the jump was
        // moving; the next physics step applies jump_vector.
        rigidbody->set_velocity(Vec3(0));
        jump_vector = rigidbody->forward() * dive_force + engine::dir::up * dive_force_y;
      }
      jump_state = JumpState::UP;
      play_jump_anim();
    }
  }
}

void PlayerController1::update_animation() {
  if (player_control_state != PlayerControlState::RUN || !rigidbody) return;
  const float speed = engine::length(rigidbody->velocity());
  // The offset lifts slow runs: speed 5 with a cap of 10 gives 0.6, and from 9 upwards the value
  // stays at 1. A zero cap also gives 1 instead of dividing by zero.
  const float s = engine::clamp(max_velocity != 0 ? speed / max_velocity + 0.1f : 1.0f, 0.0f, 1.0f);
  if (animator) animator->set_float("Speed", s);
  set_animation_state(move_speed_target != 0 ? PlayerAnimSate::RUN : PlayerAnimSate::IDLE);
}

void PlayerController1::update_grounded() {
  if (!rigidbody) return;
  // While the body rises the ray is skipped, because just after take-off it could still reach the
  // ground and report a landing.
  if (rigidbody->velocity().y > 0.1f) {
    is_grounded = false;
    return;
  }
  const int mask = engine::layers().get_mask({"Ground"});
  // The ray starts 0.1 above the body's position and runs 0.3 down, so ground up to 0.2 below that
  // position counts.
  is_grounded =
      scene()
          .service<engine::PhysicsWorld>()
          .raycast(rigidbody->position() + Vec3(0, 0.1f, 0), engine::dir::down, 0.3f, mask)
          .has_value();
  engine::debug_log("grounded");
}

void PlayerController1::process_control() {
  if (!rigidbody) return;
  // The push is applied once and cleared; otherwise every later step would add it again.
  if (engine::length(jump_vector) > 0) {
    rigidbody->add_force(jump_vector, ForceMode::VELOCITY_CHANGE);
    jump_vector = Vec3(0);
  }
  const float dt = time().fixed_delta_time();
  // Speeding up closes the gap twice as fast as slowing down. With a step of 0.02 the fractions
  // are 0.4 and 0.2, so from 0 towards 5 the drive goes 2, then 3.2.
  move_speed = engine::lerp(move_speed, move_speed_target,
                            move_speed_target > move_speed ? dt * 20 : dt * 10);
  if (move_speed != 0) {
    rigidbody->add_force(movement_vector * move_speed, ForceMode::ACCELERATION);
    // With no deflection the last facing is kept, as a zero vector gives no direction to look in.
    if (engine::length(movement_vector) > 0)
      rotation_target = engine::look_rotation(movement_vector, engine::dir::up);
  }
  // At the default rate of 15 and a step of 0.02, each step covers 0.3 of the remaining turn. The
  // fraction is not clamped, so a product above 1 would overshoot the target.
  rigidbody->set_rotation(
      engine::lerp_unclamped(rigidbody->rotation(), rotation_target, dt * rotation_speed));
  clamp_velocity();
}

void PlayerController1::apply_gravity() {
  if (rigidbody) rigidbody->add_force(engine::dir::up * gravity, ForceMode::ACCELERATION);
}

// The caller must have checked rigidbody, as process_control does. Capping the horizontal part by
// length keeps its direction, and ordering the vertical bounds makes max_gravity work with either
// sign: -10 and 10 both give the range -10 to 10.
void PlayerController1::clamp_velocity() {
  const Vec3 v = rigidbody->velocity();
  const Vec3 h = engine::clamp_length(Vec3(v.x, 0, v.z), max_velocity);
  const float lo = std::min(max_gravity, -max_gravity), hi = std::max(max_gravity, -max_gravity);
  rigidbody->set_velocity(Vec3(h.x, engine::clamp(v.y, lo, hi), h.z));
}

void PlayerController1::apply_velocity_y(float vy) {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  rigidbody->set_velocity(Vec3(v.x, vy, v.z));
}

}  // namespace game
