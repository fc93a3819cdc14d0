#include "game/character/player_controller.h"

#include <array>

#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/bots/bot_controller.h"
#include "game/bots/check_point_zone.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_input.h"
#include "game/character/player_skin_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"
#include "game/ui/play_sound.h"

namespace game {

namespace {

using engine::ForceMode;
using engine::Quat;
using engine::Vec3;

GameplayController* match() {
  return GameplayController::instance.get();
}

CameraController* camera() {
  GameplayController* m = match();
  return m ? m->camera_controller.get() : nullptr;
}

// The five ground probes, along the world axes from the body's position.
constexpr std::array<std::array<float, 2>, 5> kProbes = {
    {{0, 0}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}};
constexpr float kProbeLength = 0.3f;

}  // namespace

const char* to_string(PlayerState state) {
  switch (state) {
    case PlayerState::INACTIVE:
      return "INACTIVE";
    case PlayerState::READY:
      return "READY";
    case PlayerState::GO:
      return "GO";
    case PlayerState::RAGDOLL:
      return "RAGDOLL";
    case PlayerState::DEATH:
      return "DEATH";
    case PlayerState::WIN:
      return "WIN";
    case PlayerState::LOST:
      return "LOST";
  }
  return "?";
}

const char* to_string(PlayerActionState state) {
  switch (state) {
    case PlayerActionState::NONE:
      return "NONE";
    case PlayerActionState::IDLE:
      return "IDLE";
    case PlayerActionState::MOVE:
      return "MOVE";
    case PlayerActionState::CHARGE:
      return "CHARGE";
    case PlayerActionState::CHARGE_AIR:
      return "CHARGE_AIR";
    case PlayerActionState::JUMP_START:
      return "JUMP_START";
    case PlayerActionState::JUMP_END:
      return "JUMP_END";
    case PlayerActionState::JUMP_LAND:
      return "JUMP_LAND";
    case PlayerActionState::DIVE_START:
      return "DIVE_START";
    case PlayerActionState::DIVE_END:
      return "DIVE_END";
    case PlayerActionState::DIVE_LAND:
      return "DIVE_LAND";
    case PlayerActionState::STUNNED:
      return "STUNNED";
    case PlayerActionState::BUMPED:
      return "BUMPED";
  }
  return "?";
}

// ------------------------------------------------------------------ life in a match

void PlayerController::awake() {
  layerMask = engine::layers().get_mask({"Ground"});
}

const engine::MethodTable& PlayerController::methods() const {
  static const auto table = engine::MethodTable::of<PlayerController>(
      Behaviour::methods(), {{"back_to_checkpoint", &PlayerController::back_to_checkpoint},
                             {"animation_ended", &PlayerController::animation_ended},
                             {"end_action_timer", &PlayerController::end_action_timer},
                             {"apply_gravity", &PlayerController::apply_gravity}});
  return table;
}

void PlayerController::first_init(int skin_index, bool is_bot) {
  rigidbody = game_object().get_component<engine::Rigidbody>();
  if (rigidbody) rigidbody->set_max_angular_velocity(14);
  is_local = !is_bot;
  if (is_bot) {
    // A bot is initialised once; a second call keeps the steering it already has.
    if (!bot_controller) bot_controller = &game_object().add_component<BotController>();
    bot_controller->init(this);
  }
  current_skin_index = skin_index;
  make_new_body();
  set_state(PlayerState::INACTIVE);
}

void PlayerController::make_new_body() {
  if (player_skin) player_skin->init(current_skin_index);
}

void PlayerController::set_ready(Vec3 spawn_pos, Quat spawn_rot) {
  spawn_position = spawn_pos;
  place(spawn_pos, spawn_rot);
}

void PlayerController::place(Vec3 pos, Quat rot) {
  is_grounded = true;
  transform().set_position(pos);
  transform().set_rotation(rot);
  rotation_target = rot;
  if (is_local) {
    GameplayController* m = match();
    if (m && m->player_input && m->player_input->virtual_stick)
      m->player_input->virtual_stick->reset();
    if (CameraController* cam = camera()) {
      cam->set_target(
          engine::Ref<engine::Transform>(rigidbody ? rigidbody->transform() : transform()), false);
      cam->snap_to_target();
    }
  }
  torque = Vec3(0);
  movement_vector = Vec3(0);
  jump_vector = Vec3(0);
  if (rigidbody) {
    rigidbody->set_velocity(Vec3(0));
    rigidbody->set_angular_velocity(Vec3(0));
  }
  set_ragdoll(false);
  set_state(PlayerState::READY);
}

void PlayerController::set_go() {
  set_state(PlayerState::GO);
}

void PlayerController::set_lost() {
  set_state(PlayerState::LOST);
}

void PlayerController::set_state(PlayerState new_state) {
  const PlayerState old_state = player_state;
  player_state = new_state;
  if (old_state == new_state) return;

  switch (new_state) {
    case PlayerState::INACTIVE:
      game_object().set_active(false);
      set_action_state(PlayerActionState::IDLE);
      break;
    case PlayerState::READY:
      if (old_state == PlayerState::INACTIVE) game_object().set_active(true);
      set_action_state(PlayerActionState::IDLE);
      break;
    case PlayerState::GO:
      set_action_state(PlayerActionState::IDLE);
      if (!is_local && bot_controller) bot_controller->set_go();
      break;
    case PlayerState::RAGDOLL:
      break;
    case PlayerState::DEATH: {
      if (old_state != PlayerState::GO) break;
      set_state(PlayerState::INACTIVE);
      if (is_local) {
        GameplayController* m = match();
        if (m && m->player_died()) break;
      }
      invoke("back_to_checkpoint", 1.0f);
      break;
    }
    case PlayerState::WIN: {
      if (old_state != PlayerState::GO) break;
      GameplayController* m = match();
      if (m) {
        if (is_local)
          m->player_finished_level();
        else
          m->new_winner();
      }
      if (!m || m->gameState() != GameState::LOST) {
        set_state(PlayerState::INACTIVE);
        break;
      }
      if (is_local) break;
      // This bot's finish took the last slot: it stays where it finished, and the camera shows it.
      if (bot_controller) bot_controller->stop();
      set_action_state(PlayerActionState::IDLE);
      set_animation_state(PlayerAnimSate::IDLE);
      if (rigidbody) rigidbody->set_velocity(Vec3(0));
      if (CameraController* cam = camera())
        cam->set_target(engine::Ref<engine::Transform>(transform()), true);
      break;
    }
    case PlayerState::LOST:
      if (old_state != PlayerState::GO) break;
      set_action_state(PlayerActionState::IDLE);
      set_state(PlayerState::INACTIVE);
      break;
  }
}

bool PlayerController::checkpoint_on_current_course() const {
  if (!checkpoint_zone) return false;
  GameplayController* m = match();
  if (!m || !m->current_level) return true;  // no course to compare with: trust the zone
  return checkpoint_zone->transform().is_child_of(m->current_level->transform());
}

void PlayerController::back_to_checkpoint() {
  // Without a zone of the current course (none entered yet, or one left from an earlier course)
  // the character goes back to its own spawn point rather than to another course or mid-air.
  const Vec3 p =
      checkpoint_on_current_course() ? checkpoint_zone->get_pos_in_zone() : spawn_position;
  place(p, engine::identity());
  set_state(PlayerState::GO);
}

void PlayerController::set_ragdoll(bool is_ragdoll) {
  if (!rigidbody) return;
  if (is_ragdoll) {
    rigidbody->set_constraints(engine::RigidbodyConstraints::NONE);
  } else {
    rigidbody->set_angular_velocity(Vec3(0));
    rigidbody->set_constraints(engine::RigidbodyConstraints::FREEZE_ROTATION);
    rigidbody->set_angular_velocity(Vec3(0));
  }
}

// ------------------------------------------------------------------ contacts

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
    run_acceleration_bonus = 0.1f;
  } else if (go.compare_tag("Boost_Disc")) {
    const Vec3 d = other.transform().position() - rigidbody->position();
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
    jump_vector = Vec3(0);
  } else if (go.compare_tag("Pusher")) {
    set_action_state(PlayerActionState::STUNNED);
    action_timer = 0.1f;
    jump_vector = other.transform().forward() * push_force;
    jump_vector.y = push_force_y;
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

// ------------------------------------------------------------------ frame tick

void PlayerController::update() {
  if (player_state != PlayerState::GO) return;
  if (is_local)
    update_input();
  else
    process_bot_AI();
  update_control();
}

void PlayerController::update_input() {
  GameplayController* m = match();
  PlayerInput* input = m ? m->player_input.get() : nullptr;
  VirtualStick* stick = input ? input->virtual_stick.get() : nullptr;
  const engine::Vec2 axis = stick ? stick->axis : engine::Vec2(0);
  movement_vector = Vec3(axis.x, 0, axis.y);
  stick_velocity = stick ? stick->velocity : 0;
  const bool fire = input && input->fire_button_once();
  if (fire)
    input_state = PlayerInputState::TAP;
  else if (stick_velocity == 0)
    input_state = PlayerInputState::IDLE;
  else
    input_state = PlayerInputState::STICK;
}

void PlayerController::process_bot_AI() {
  const Vec3 m = bot_controller ? bot_controller->movement_vector() : Vec3(0);
  movement_vector = Vec3(m.x, 0, m.z);
  stick_velocity = engine::length(movement_vector);
  if (bot_controller && bot_controller->is_tap())
    input_state = PlayerInputState::TAP;
  else if (stick_velocity == 0)
    input_state = PlayerInputState::IDLE;
  else
    input_state = PlayerInputState::STICK;
}

void PlayerController::set_animation_state(PlayerAnimSate new_anim_state) {
  if (new_anim_state == anim_state) return;
  if (animator) animator->set_integer("State", static_cast<int>(new_anim_state));
  anim_state = new_anim_state;
}

void PlayerController::update_move_animation() {
  if (animator) animator->set_float("Speed", 1.0f);
}

void PlayerController::set_action_state(PlayerActionState new_state) {
  if (new_state == action_state) return;
  action_state = new_state;
  using A = PlayerActionState;
  switch (new_state) {
    case A::NONE:
    case A::CHARGE:
    case A::CHARGE_AIR:
      break;
    case A::IDLE:
      max_velocity = max_velocity_ground;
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
      if (fx_jump) fx_jump->play();
      if (is_local && jump_sound) jump_sound->play();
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
      if (fx_jump) fx_jump->play();
      if (is_local && jump_sound) jump_sound->play();
      can_dive = false;
      set_ragdoll(false);
      break;
    case A::DIVE_END:
    case A::DIVE_LAND:
      move_speed_target = 0;
      set_ragdoll(false);
      break;
    case A::STUNNED: {
      max_velocity = max_velocity_air_free;
      move_speed_target = 0;
      const float x = static_cast<float>(random().range(-30, 30));
      const float y = static_cast<float>(random().range(-100, 100));
      const float z = static_cast<float>(random().range(-30, 30));
      torque = Vec3(x, y, z);
      set_ragdoll(true);
      break;
    }
    case A::BUMPED: {
      max_velocity = max_velocity_air_free;
      move_speed_target = run_air_speed;
      const float x = static_cast<float>(random().range(-10, 10));
      const float y = static_cast<float>(random().range(-50, 50));
      const float z = static_cast<float>(random().range(-10, 10));
      torque = Vec3(x, y, z);
      set_ragdoll(true);
      break;
    }
  }
  wait_for_animation = false;
  action_timer = 0;
}

bool PlayerController::has_action_timer_ended() {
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
  using A = PlayerActionState;
  using I = PlayerInputState;
  const auto anim = [this](PlayerAnimSate a, bool speed = false) {
    if (wait_for_animation) return;
    set_animation_state(a);
    if (speed) update_move_animation();
  };

  switch (action_state) {
    case A::NONE:
      return;
    case A::IDLE:
      anim(PlayerAnimSate::IDLE, true);
      if (!has_action_timer_ended()) return;
      if (input_state == I::TAP) {
        set_action_state(A::CHARGE);
        action_timer = 0.2f;
      } else if (input_state == I::STICK) {
        set_action_state(A::MOVE);
      } else if (!is_grounded) {
        set_action_state(A::JUMP_END);
      }
      return;
    case A::MOVE:
      anim(PlayerAnimSate::RUN, true);
      if (!has_action_timer_ended()) return;
      if (input_state == I::TAP) {
        set_action_state(A::CHARGE);
        action_timer = 0.2f;
      } else if (input_state == I::STICK) {
        if (!is_grounded) set_action_state(A::JUMP_END);
      } else {
        set_action_state(A::IDLE);
      }
      return;
    case A::CHARGE:
      anim(PlayerAnimSate::CHARGE);
      if (!has_action_timer_ended()) return;
      set_action_state(A::JUMP_START);
      set_jump_vector();
      action_timer = 0.2f;
      can_dive = true;
      return;
    case A::CHARGE_AIR:
      anim(PlayerAnimSate::CHARGE_AIR);
      if (!has_action_timer_ended()) return;
      set_action_state(A::DIVE_START);
      set_dive_vector();
      action_timer = 0.2f;
      return;
    case A::JUMP_START:
      anim(PlayerAnimSate::JUMP);
      if (input_state == I::TAP) {
        if (can_dive) {
          set_action_state(A::CHARGE_AIR);
          action_timer = 0.5f;
        }
        return;
      }
      if (!has_action_timer_ended()) return;
      set_action_state(A::JUMP_END);
      return;
    case A::JUMP_END:
      anim(PlayerAnimSate::JUMP_END);
      if (!has_action_timer_ended()) return;
      if (input_state != I::TAP && is_grounded) {
        set_action_state(A::JUMP_LAND);
      } else if (input_state == I::TAP && can_dive) {
        set_action_state(A::CHARGE_AIR);
        action_timer = 0.5f;
      }
      return;
    case A::JUMP_LAND:
      anim(PlayerAnimSate::JUMP_LAND);
      if (!has_action_timer_ended()) return;
      set_action_state(A::IDLE);
      wait_for_animation = true;
      return;
    case A::DIVE_START:
      anim(PlayerAnimSate::DIVE);
      if (!has_action_timer_ended()) return;
      set_action_state(A::DIVE_END);
      return;
    case A::DIVE_END:
      anim(PlayerAnimSate::DIVE);
      if (!has_action_timer_ended()) return;
      if (is_grounded) set_action_state(A::DIVE_LAND);
      return;
    case A::DIVE_LAND:
      anim(PlayerAnimSate::DIVE_LAND);
      if (!has_action_timer_ended()) return;
      set_action_state(A::IDLE);
      wait_for_animation = true;
      return;
    case A::STUNNED:
      anim(PlayerAnimSate::STUNNED);
      if (!has_action_timer_ended()) return;
      if (is_grounded) set_action_state(A::DIVE_LAND);
      return;
    case A::BUMPED:
      anim(PlayerAnimSate::STUNNED);
      if (!has_action_timer_ended()) return;
      if (is_grounded) set_action_state(A::IDLE);
      return;
  }
}

// ------------------------------------------------------------------ physics step

void PlayerController::fixed_update() {
  if (player_state != PlayerState::GO) return;
  update_grounded();
  process_control();
}

void PlayerController::update_grounded() {
  if (!rigidbody) return;
  auto& physics = scene().service<engine::PhysicsWorld>();
  const Vec3 pos = rigidbody->position();
  for (const auto& [dx, dz] : kProbes) {
    if (physics.raycast(pos + Vec3(dx, offset, dz), engine::dir::down, kProbeLength, layerMask)) {
      is_grounded = true;
      return;
    }
  }
  is_grounded = false;
}

void PlayerController::process_control() {
  if (!rigidbody) return;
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
  if (engine::length(jump_vector) > 0) {
    rigidbody->add_force(jump_vector, ForceMode::VELOCITY_CHANGE);
    jump_vector = Vec3(0);
  }
  if (engine::length(orientation) > 0)
    rotation_target = engine::look_rotation(orientation, engine::dir::up);
  if (action_state == PlayerActionState::STUNNED) return;

  rigidbody->set_rotation(engine::lerp_unclamped(rigidbody->rotation(), rotation_target,
                                                 time().fixed_delta_time() * rotation_speed));
  clamp_velocity();
}

void PlayerController::clamp_velocity() {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  const Vec3 h = engine::clamp_length(Vec3(v.x, 0, v.z), max_velocity * bonus_max_velocity);
  const float lo = std::min(max_gravity, -max_gravity), hi = std::max(max_gravity, -max_gravity);
  rigidbody->set_velocity(Vec3(h.x, engine::clamp(v.y, lo, hi), h.z));
}

void PlayerController::set_jump_vector() {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  jump_vector = Vec3(v.x, jump_force, v.z);
}

void PlayerController::set_dive_vector() {
  if (!rigidbody) return;
  const Vec3 v = rigidbody->velocity();
  const Vec3 h = engine::clamp_length(Vec3(v.x, 0, v.z), max_velocity_dive) * 0.5f;
  jump_vector =
      rigidbody->forward() * (dive_force + engine::length(h)) + engine::dir::up * dive_force_y;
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
