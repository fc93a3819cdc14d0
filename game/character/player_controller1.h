#pragma once
// An alternative racing character whose jumps and dives advance on animation-end events rather
// than on timers, with a smoothed drive, drag per state and its own extra gravity.

#include "engine/animation/animator.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

class BotController;

/// A second character controller with the same public operations as `PlayerController`.
class PlayerController1 : public engine::Behaviour {
 public:
  /// Character state.
  enum class PlayerState {
    INACTIVE = 0,  ///< Hidden: the scene object is inactive.
    READY,         ///< On its spawn point, waiting for the start.
    GO,            ///< Racing: input, control and physics run only here.
    RAGDOLL,       ///< No entry actions.
    DEATH,         ///< No entry actions (this controller has no obstacles).
    WIN,           ///< Crossed the finish.
    LOST,          ///< The round ended without a finish.
  };
  /// Input of one frame tick.
  enum class PlayerInputState {
    IDLE = 0,  ///< The stick is not deflected.
    STICK,     ///< The stick is deflected.
    TAP,       ///< The stick saw a tap this tick.
    SWIPE,     ///< The stick saw a swipe this tick.
  };
  /// Control state; WAIT is the initial value only.
  enum class PlayerControlState {
    WAIT = 0,  ///< Initial value only.
    IDLE,      ///< Standing.
    RUN,       ///< Running along the stick.
    JUMP,      ///< A jump, advanced by animation-end events.
    DIVE,      ///< A dive, advanced by animation-end events.
  };
  /// Phase of a jump or a dive.
  enum class JumpState {
    START = 0,  ///< Take-off animation; the next animation end moves on to UP.
    UP,         ///< In the air until grounded.
    LAND,       ///< Landing animation; its end returns to IDLE.
  };
  /// Values written to the animation parameter "State".
  enum class PlayerAnimSate {
    NONE = 0,    ///< Initial cache value; never written.
    IDLE,        ///< Standing.
    RUN,         ///< Running.
    JUMP_START,  ///< A jump's take-off.
    JUMP_UP,     ///< A jump in the air.
    JUMP_DOWN,   ///< Not written.
    JUMP_LAND,   ///< A jump's landing.
    DIVE_START,  ///< A dive's wind-up.
    DIVE,        ///< A dive in the air.
    DIVE_LAND,   ///< A dive's landing.
  };

  /// Turn rate factor.
  float rotation_speed = 15;
  /// Target drive when running.
  float run_speed = 5;
  /// Target drive in a jump.
  float run_air_speed = 1;
  /// Extra vertical acceleration while not grounded.
  float gravity = -1;
  /// Vertical velocity is clamped to [max_gravity, -max_gravity].
  float max_gravity = -10;
  /// Upward velocity change of a jump, and scale of its forward part.
  float jump_force = 10;
  /// Forward velocity of a dive.
  float dive_force = 10;
  /// Upward velocity of a dive.
  float dive_force_y = 10;
  /// Horizontal speed cap in IDLE and RUN.
  float max_velocity_ground = 10;
  /// Horizontal speed cap in JUMP and DIVE.
  float max_velocity_air = 10;
  /// Body drag in IDLE.
  float drag_ground_idle = 1;
  /// Body drag in RUN.
  float drag_ground_run = 1;
  /// Body drag in JUMP and DIVE.
  float drag_air = 0;
  /// True for the player's character; set by `first_init`.
  bool is_local = false;
  /// The rigid body on the same object, looked up on creation.
  engine::Ref<engine::Rigidbody> rigidbody;
  /// The character's animation controller.
  engine::Ref<engine::Animator> animator;

  /// Local or bot (a bot gets a `BotController` that is never read); ends INACTIVE.
  void first_init(int skin_index, bool is_bot);
  /// Puts the character on a spawn point and makes it READY.
  void set_ready(engine::Vec3 spawn_pos, engine::Quat spawn_rot);
  /// Starts racing.
  void set_go();
  /// Advances a jump or a dive (called by events at the ends of the jump, dive and landing clips).
  void animation_ended();
  /// Sets the vertical velocity, keeping the horizontal one.
  void apply_velocity_y(float vy);

  // -- read-only views (for tests and debugging)
  /// Character state.
  PlayerState get_player_state() const { return player_state; }
  /// Input of the current tick.
  PlayerInputState get_input_state() const { return player_input_state; }
  /// Current control state.
  PlayerControlState get_control_state() const { return player_control_state; }
  /// Phase of the current jump or dive.
  JumpState get_jump_state() const { return jump_state; }
  /// Last value written to "State".
  PlayerAnimSate get_anim_state() const { return anim_state; }
  /// Pending velocity change.
  engine::Vec3 get_jump_vector() const { return jump_vector; }
  /// Smoothed drive.
  float get_move_speed() const { return move_speed; }
  /// Drive the smoothing aims at.
  float get_move_speed_target() const { return move_speed_target; }
  /// Result of the last ground probe.
  bool get_is_grounded() const { return is_grounded; }
  /// The attached bot steering, or null.
  BotController* get_bot_controller() const { return bot_controller.get(); }

  /// Looks up the rigid body on the same object.
  void awake() override;
  /// Frame tick, only in GO: the player's input, then the control machine.
  void update() override;
  /// Late frame tick, only in GO: the run animation's "Speed".
  void late_update() override;
  /// Physics step, only in GO: the ground ray, drive, turn and speed cap, gravity in the air.
  void fixed_update() override;
  /// Only "Finish_Trigger", and only for the racing player's character.
  void on_trigger_enter(engine::Collider& other) override;
  /// "animation_ended".
  const engine::MethodTable& methods() const override;

 private:
  void set_state(PlayerState new_state);
  void set_control_state(PlayerControlState new_state);
  void set_animation_state(PlayerAnimSate new_anim_state);
  void play_jump_anim();
  void update_input();
  void update_control();
  void update_animation();
  void update_grounded();
  void process_control();
  void apply_gravity();
  void clamp_velocity();
  void landing_check();

  PlayerState player_state = PlayerState::INACTIVE;
  PlayerInputState player_input_state = PlayerInputState::IDLE;
  PlayerControlState player_control_state = PlayerControlState::WAIT;
  PlayerAnimSate anim_state = PlayerAnimSate::NONE;
  JumpState jump_state = JumpState::START;
  engine::Vec3 movement_vector{0};
  engine::Vec3 jump_vector{0};
  float stick_velocity = 0;
  float move_speed_target = 0;
  float move_speed = 0;
  engine::Quat rotation_target{1, 0, 0, 0};
  bool is_grounded = false;
  float max_velocity = 10;
  engine::Ref<BotController> bot_controller;
};

}  // namespace game
