/*
 * Turns input into motion in two loops that share the controller's fields. The frame tick stores
 * steering and a tap, then steps the action machine, which chooses the drive target and speed cap
 * and leaves impulses in jump_vector and torque. The physics step probes the ground, applies the
 * drive, spends those impulses once and limits the speed. A change of action zeroes the timer, so
 * a timed action sets action_timer after calling set_action_state.
 */
#include <algorithm>
#include <array>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/bots/bot_controller.h"
#include "game/character/player_controller.h"
#include "game/character/player_controller_side.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"

// The character's motor: the input of a frame tick, the action machine with its timers and
// animation writes, and the physics step (ground probes, drive, impulses, turn, speed caps).

namespace game {

namespace {

using engine::ForceMode;
using engine::Vec3;
using A = PlayerActionState;
using I = PlayerInputState;

// The five ground probes, along the world axes from the body's position.
constexpr std::array<std::array<float, 2>, 5> kProbes = {
    {{0, 0}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}};
// Measured from the raised start of each ray, so the reach below the body's position is this minus
// offset: an offset of 0.1 leaves 0.2.
constexpr float kProbeLength = 0.3f;

// Seconds of the timed action steps.
constexpr float kChargeTime = 0.2f;   // the crouch before a jump
constexpr float kWindUpTime = 0.5f;   // the wind-up of a dive
constexpr float kTakeOffTime = 0.2f;  // the first part of a jump or a dive

// What the action machine writes for each action, and whether it also writes "Speed".
struct ActionAnimation {
  PlayerAnimSate state;
  bool speed;
};
// Indexed by the numeric value of the action, so the rows must keep the order of
// PlayerActionState. The assertion below catches a missing row, but not two swapped ones.
constexpr std::array<ActionAnimation, 13> kActionAnimations = {{
    {PlayerAnimSate::NONE, false},        // NONE: nothing is written
    {PlayerAnimSate::IDLE, true},         // IDLE
    {PlayerAnimSate::RUN, true},          // MOVE
    {PlayerAnimSate::CHARGE, false},      // CHARGE
    {PlayerAnimSate::CHARGE_AIR, false},  // CHARGE_AIR
    {PlayerAnimSate::JUMP, false},        // JUMP_START
    {PlayerAnimSate::JUMP_END, false},    // JUMP_END
    {PlayerAnimSate::JUMP_LAND, false},   // JUMP_LAND
    {PlayerAnimSate::DIVE, false},        // DIVE_START
    {PlayerAnimSate::DIVE, false},        // DIVE_END
    {PlayerAnimSate::DIVE_LAND, false},   // DIVE_LAND
    {PlayerAnimSate::STUNNED, false},     // STUNNED
    {PlayerAnimSate::STUNNED, false},     // BUMPED
}};
static_assert(kActionAnimations.size() == static_cast<std::size_t>(A::BUMPED) + 1);

}  // namespace

// ------------------------------------------------------------------ input of a frame tick

void PlayerController::update() {
  if (player_state != PlayerState::GO) return;
  // Input is read before the control step so that a tap acts in the same tick.
  side().read_input(*this);
  update_control();
}

void PlayerController::update_input() {
  // A missing link anywhere in this chain yields a centred stick and no tap, which take_input
  // turns into IDLE.
  GameplayController* m = GameplayController::instance.get();
  PlayerInput* input = m ? m->player_input.get() : nullptr;
  VirtualStick* stick = input ? input->virtual_stick.get() : nullptr;
  const engine::Vec2 axis = stick ? stick->axis : engine::Vec2(0);
  const float deflection = stick ? stick->velocity : 0;
  take_input(Vec3(axis.x, 0, axis.y), deflection, input && input->fire_button_once());
}

void PlayerController::process_bot_AI() {
  const Vec3 m = bot_controller ? bot_controller->movement_vector() : Vec3(0);
  const Vec3 steering(m.x, 0, m.z);
  // A bot has no stick, so the length of its flattened steering serves as the deflection and the
  // same IDLE and STICK rule applies to it.
  take_input(steering, engine::length(steering), bot_controller && bot_controller->is_tap());
}

void PlayerController::take_input(Vec3 steering, float deflection, bool tap) {
  movement_vector = steering;
  stick_velocity = deflection;
  // A tap outranks the stick: tapping while running gives TAP, yet movement_vector still holds the
  // steering for the physics step.
  if (tap)
    input_state = I::TAP;
  else if (stick_velocity == 0)
    input_state = I::IDLE;
  else
    input_state = I::STICK;
}

// ------------------------------------------------------------------ the action machine

void PlayerController::set_animation_state(PlayerAnimSate new_anim_state) {
  // The cached value keeps the parameter from being written again on each tick an action lasts,
  // and between DIVE_START and DIVE_END, which share one value.
  if (new_anim_state == anim_state) return;
  if (animator) animator->set_integer("State", static_cast<int>(new_anim_state));
  anim_state = new_anim_state;
}

void PlayerController::update_move_animation() {
  if (animator) animator->set_float("Speed", 1.0f);
}

void PlayerController::set_action_state(PlayerActionState new_state) {
  // Asking for the current action leaves its timer, targets and ragdoll setting untouched.
  if (new_state == action_state) return;
  action_state = new_state;
  switch (new_state) {
    case A::NONE:
    case A::CHARGE:
    case A::CHARGE_AIR:
      break;
    case A::IDLE:
      max_velocity = max_velocity_ground;
      // Negative on purpose: in IDLE process_control multiplies the velocity by it, which brakes.
      // A run_speed of 5 at velocity 2 gives -10 before the acceleration factors.
      move_speed_target = -run_speed;
      set_ragdoll(false);
      break;
    case A::MOVE:
      max_velocity = max_velocity_ground;
      move_speed_target = run_speed;
      break;
    case A::JUMP_START:
      max_velocity = max_velocity_air;
      move_speed_target = run_air_speed;
      take_off();
      set_ragdoll(false);
      break;
    case A::JUMP_END:
      move_speed_target = run_air_speed;
      set_ragdoll(false);
      break;
    case A::JUMP_LAND:
      set_ragdoll(false);
      break;
    case A::DIVE_START:
      max_velocity = max_velocity_dive;
      move_speed_target = 0;
      take_off();
      // Allows one dive per jump; the next jump out of CHARGE sets it again.
      can_dive = false;
      set_ragdoll(false);
      break;
    case A::DIVE_END:
    case A::DIVE_LAND:
      move_speed_target = 0;
      set_ragdoll(false);
      break;
    case A::STUNNED:
      max_velocity = max_velocity_air_free;
      move_speed_target = 0;
      spin(30, 100);
      break;
    case A::BUMPED:
      max_velocity = max_velocity_air_free;
      move_speed_target = run_air_speed;
      spin(10, 50);
      break;
  }
  // With the timer at zero, an action that sets none can advance on the next tick.
  wait_for_animation = false;
  action_timer = 0;
}

void PlayerController::take_off() {
  if (fx_jump) fx_jump->play();
  side().took_off(*this);
}

void PlayerController::spin(int tilt, int turn) {
  const float x = static_cast<float>(random().range(-tilt, tilt));
  const float y = static_cast<float>(random().range(-turn, turn));
  const float z = static_cast<float>(random().range(-tilt, tilt));
  // Held until the next physics step, where process_control applies it once and clears it.
  torque = Vec3(x, y, z);
  set_ragdoll(true);
}

bool PlayerController::has_action_timer_ended() {
  // Tested before the subtraction, so the tick that uses up the timer still returns false. With
  // 0.2 left and ticks of 0.1, two calls return false and the third returns true. A timer already
  // at zero returns true at once.
  if (action_timer > 0) {
    action_timer -= time().delta_time();
    return false;
  }
  action_timer = 0;
  wait_for_animation = false;
  return true;
}

void PlayerController::animation_ended() {
  wait_for_animation = false;
}

void PlayerController::end_action_timer() {
  action_timer = 0;
  wait_for_animation = false;
}

void PlayerController::update_control() {
  if (action_state == A::NONE) return;
  // Written before the machine advances, so an action entered in this tick gets its animation on
  // the next one.
  write_action_animation();
  // A tap early in a jump winds up a dive at once, whatever is left of the jump's first step.
  if (action_state == A::JUMP_START && input_state == I::TAP) {
    // Without a dive left the tap changes nothing, and the return also skips the countdown for
    // this tick.
    if (can_dive) start_dive_wind_up();
    return;
  }
  if (!has_action_timer_ended()) return;
  advance_action();
}

void PlayerController::write_action_animation() {
  if (wait_for_animation) return;
  const ActionAnimation& a = kActionAnimations[static_cast<std::size_t>(action_state)];
  set_animation_state(a.state);
  if (a.speed) update_move_animation();
}

void PlayerController::advance_action() {
  switch (action_state) {
    case A::NONE:
      return;
    case A::IDLE:
    case A::MOVE:
      return advance_on_ground(action_state);
    case A::CHARGE:
      set_action_state(A::JUMP_START);
      // Only stores the impulse; the body leaves the ground when the next physics step applies it.
      set_jump_vector();
      action_timer = kTakeOffTime;
      can_dive = true;
      return;
    case A::CHARGE_AIR:
      set_action_state(A::DIVE_START);
      set_dive_vector();
      action_timer = kTakeOffTime;
      return;
    case A::JUMP_START:
      return set_action_state(A::JUMP_END);
    case A::JUMP_END:
      // A tap takes precedence over landing: on the ground with a dive left it starts the wind-up,
      // and with none left the landing waits for a tick without a tap.
      if (input_state != I::TAP && is_grounded)
        set_action_state(A::JUMP_LAND);
      else if (input_state == I::TAP && can_dive)
        start_dive_wind_up();
      return;
    case A::JUMP_LAND:
    case A::DIVE_LAND:
      set_action_state(A::IDLE);
      // Set after the change, which clears the flag. While it is set, write_action_animation
      // leaves the landing animation in place.
      wait_for_animation = true;
      return;
    case A::DIVE_START:
      return set_action_state(A::DIVE_END);
    case A::DIVE_END:
    case A::STUNNED:
      // A stunned character recovers through the dive's landing, and entering DIVE_LAND also
      // switches the ragdoll off.
      if (is_grounded) set_action_state(A::DIVE_LAND);
      return;
    case A::BUMPED:
      if (is_grounded) set_action_state(A::IDLE);
      return;
  }
}

// Makes at most one change per tick. An idle character with a deflected stick goes to MOVE even in
// the air, and the next tick moves it to JUMP_END if it is still not grounded. Falling off an edge
// this way adds no impulse and skips take_off.
void PlayerController::advance_on_ground(PlayerActionState moving_state) {
  if (input_state == I::TAP) {
    start_charge();
  } else if (input_state == I::STICK) {
    if (moving_state == A::IDLE)
      set_action_state(A::MOVE);
    else if (!is_grounded)
      set_action_state(A::JUMP_END);
  } else if (moving_state == A::MOVE) {
    set_action_state(A::IDLE);
  } else if (!is_grounded) {
    set_action_state(A::JUMP_END);
  }
}

void PlayerController::start_charge() {
  set_action_state(A::CHARGE);
  action_timer = kChargeTime;
}

void PlayerController::start_dive_wind_up() {
  set_action_state(A::CHARGE_AIR);
  action_timer = kWindUpTime;
}

// ------------------------------------------------------------------ physics step

void PlayerController::fixed_update() {
  if (player_state != PlayerState::GO) return;
  // The result is read by the action machine in later frame ticks; process_control does not use
  // it.
  update_grounded();
  process_control();
}

void PlayerController::update_grounded() {
  if (!rigidbody) return;
  auto& physics = scene().service<engine::PhysicsWorld>();
  const Vec3 pos = rigidbody->position();
  std::array<Vec3, kProbes.size()> origins;
  for (std::size_t i = 0; i < kProbes.size(); ++i)
    origins[i] = pos + Vec3(kProbes[i][0], offset, kProbes[i][1]);
  is_grounded = physics.rays_hit(origins, engine::dir::down, kProbeLength, layerMask, ground_hint_);
}

void PlayerController::process_control() {
  if (!rigidbody) return;
  // The target is negative in IDLE and zero in dives and stuns, so steering then leaves the last
  // facing unchanged.
  if (engine::length(movement_vector) > 0 && move_speed_target > 0) orientation = movement_vector;

  if (action_state == PlayerActionState::IDLE)
    rigidbody->add_force(
        rigidbody->velocity() * move_speed_target * run_acceleration * run_acceleration_bonus,
        ForceMode::ACCELERATION);
  else
    rigidbody->add_force(movement_vector * move_speed_target * bonus_move_speed,
                         ForceMode::ACCELERATION);

  if (engine::length(torque) > 0) {
    rigidbody->add_torque(torque, ForceMode::VELOCITY_CHANGE);
    torque = Vec3(0);
  }
  // Cleared after use, because several physics steps may run before the next frame tick and each
  // would repeat the impulse.
  if (engine::length(jump_vector) > 0) {
    rigidbody->add_force(jump_vector, ForceMode::VELOCITY_CHANGE);
    jump_vector = Vec3(0);
  }
  // A zero vector has no direction to look along, so the previous target stays.
  if (engine::length(orientation) > 0)
    rotation_target = engine::look_rotation(orientation, engine::dir::up);
  // While stunned the body tumbles freely: turning it upright or capping its speed here would
  // cancel the spin and the push.
  if (action_state == PlayerActionState::STUNNED) return;

  // Covers a fraction of the remaining turn per step: a step of 0.02 and a rotation_speed of 15
  // give 0.3.
  rigidbody->set_rotation(engine::lerp_unclamped(rigidbody->rotation(), rotation_target,
                                                 time().fixed_delta_time() * rotation_speed));
  clamp_velocity();
}

void PlayerController::clamp_velocity() {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  // Limits the length, not each axis, so the heading is kept: (6, 8) under a cap of 5 becomes (3,
  // 4).
  const Vec3 h = engine::clamp_length(Vec3(v.x, 0, v.z), max_velocity * bonus_max_velocity);
  // Accepts either sign of max_gravity: both -10 and 10 give the range -10 to 10.
  const float lo = std::min(max_gravity, -max_gravity), hi = std::max(max_gravity, -max_gravity);
  rigidbody->set_velocity(Vec3(h.x, engine::clamp(v.y, lo, hi), h.z));
}

void PlayerController::set_jump_vector() {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  // The impulse is added to a velocity that still has its horizontal part, so 4 along x counts as
  // 8 before the speed cap.
  jump_vector = Vec3(v.x, jump_force, v.z);
}

void PlayerController::set_dive_vector() {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  // Half of the capped running speed carries into the dive. At speed 12 with a cap of 10, h has
  // length 5, and a dive_force of 10 gives 15 forward.
  const Vec3 h = engine::clamp_length(Vec3(v.x, 0, v.z), max_velocity_dive) * 0.5f;
  jump_vector =
      rigidbody->forward() * (dive_force + engine::length(h)) + engine::dir::up * dive_force_y;
  // Done after v is read; the stored impulse then sets the dive's speed by itself.
  rigidbody->set_velocity(Vec3(0));
}

void PlayerController::apply_velocity_y(float vy) {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  rigidbody->set_velocity(Vec3(v.x, vy, v.z));
}

void PlayerController::apply_gravity() {
  if (rigidbody) rigidbody->add_force(engine::dir::up * gravity, ForceMode::ACCELERATION);
}

}  // namespace game
