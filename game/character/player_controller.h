#pragma once
// The racing character shared by the player and the bots: its life in a match (ready, go, finish,
// death, return to a checkpoint), its contacts with the course, and its movement under physics
// (input, the action machine, ground probes, drive, jumps, dives and stuns).

#include "engine/animation/animator.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/character/character_tuning.h"

namespace game {

class BotController;
class CheckPointZone;
class PlaySound;
class PlayerSkinController;
class RacerSide;

/// The character's state in a match.
enum class PlayerState {
  INACTIVE = 0,  ///< Hidden: the scene object is inactive.
  READY = 1,     ///< On its spawn point, visible, waiting for the start.
  GO = 2,        ///< Racing: the movement logic runs only here.
  RAGDOLL = 3,   ///< Entering it has no effect.
  DEATH = 4,     ///< Transient: touched an obstacle while racing; passes on to INACTIVE at once.
  WIN = 5,       ///< Crossed the finish.
  LOST = 6,      ///< The round ended without a finish.
};

/// The input of one frame tick.
enum class PlayerInputState {
  IDLE = 0,   ///< No jump press, no stick deflection.
  STICK = 1,  ///< No jump press, stick deflected.
  TAP = 2,    ///< A jump press this tick.
};

/// The character's current action.
enum class PlayerActionState {
  NONE = 0,        ///< Initial value only.
  IDLE = 1,        ///< Standing; the drive brakes the body in proportion to its speed.
  MOVE = 2,        ///< Running along the stick.
  CHARGE = 3,      ///< The 0.2 s crouch before a jump; keeps the drive it came with.
  CHARGE_AIR = 4,  ///< The 0.5 s wind-up of a dive in the air.
  JUMP_START = 5,  ///< The first 0.2 s of a jump; a tap here winds up a dive.
  JUMP_END = 6,    ///< In the air until grounded (also after walking off an edge).
  JUMP_LAND = 7,   ///< One tick of landing from a jump.
  DIVE_START = 8,  ///< The first 0.2 s of a dive.
  DIVE_END = 9,    ///< Diving until grounded or until anything solid is touched.
  DIVE_LAND = 10,  ///< One tick of landing from a dive or a stun.
  STUNNED = 11,    ///< Thrown by a pusher: spinning free, no drive, no turn, no speed cap.
  BUMPED = 12,     ///< Nothing enters it; its entry and tick rules exist all the same.
};

/// The values written to the animation parameter "State"; each names the actions it is written for.
enum class PlayerAnimSate {
  NONE = 0,             ///< Initial cache value; never written.
  IDLE = 1,             ///< IDLE; also a bot that stops where its finish ended the round.
  RUN = 2,              ///< MOVE.
  CHARGE = 3,           ///< CHARGE.
  JUMP = 4,             ///< JUMP_START.
  JUMP_LAND = 5,        ///< JUMP_LAND.
  DIVE = 6,             ///< DIVE_START and DIVE_END.
  DIVE_LAND = 7,        ///< DIVE_LAND.
  CHARGE_AIR = 8,       ///< CHARGE_AIR.
  STUNNED = 9,          ///< STUNNED and BUMPED.
  JUMP_END = 10,        ///< JUMP_END.
  STUNNED_GROUND = 11,  ///< Not written by the character.
};

/// Name of a character state, for log lines and test messages.
const char* to_string(PlayerState state);
/// Name of an action, for log lines and test messages.
const char* to_string(PlayerActionState state);

// How the character's events arrive and what they call (see also game/flow/README.md):
//
// - Thread: the engine's main thread only, inside one `Scene::tick`.
// - Frame steps, in the order one tick runs them:
//   1. `fixed_update()` (each fixed step, before the physics step; only in GO): the ground probes
//      and `process_control`, which applies the pending `jump_vector` and `torque` once.
//   2. The contact callbacks of that step: `on_trigger_enter` (finish, obstacle, checkpoint),
//      `on_trigger_stay` (boost pad, slime, boost disc, bumper, pusher; in every state, for a
//      visible character), `on_trigger_exit` (bonuses back to 1), `on_collision_enter` (a dive
//      ends). A bot's `BotController` hears the same volumes after this behaviour, unless this
//      one has just hidden the character (a finish or a death).
//   3. `update()` (only in GO): input (`update_input` or `process_bot_AI`), then `update_control`.
//   4. The delayed call "back_to_checkpoint", 1 s after a death.
//   5. Clip events: "animation_ended", "end_action_timer", "apply_gravity".
// - Calls into the match, and back: a finish calls `player_finished_level` (the player) or
//   `new_winner` (a bot), a death calls `player_died` (the player only), all from inside this
//   character's own `set_state`, whose new state is already stored. The match may call back
//   before they return: `player_died` on the last life ends the round and calls `set_lost` on
//   this character (then INACTIVE, so it only stores LOST and requests no return); a bot's finish
//   that fills the last slot makes the roster's `set_lost` reach this bot inside its WIN entry (it
//   only stores LOST), and the WIN entry then reads the match state, LOST by then, to stay in
//   sight. `set_lost` from the match reaches every other racing character as LOST -> INACTIVE.
// - Delayed calls: "back_to_checkpoint" is never cancelled. It fires on the hidden object, also
//   after the round has ended (the character is placed again, not reactivated, and ends in GO
//   while hidden); for the player's character it also resets the stick and snaps the camera.
// - What may be gone meanwhile: a bot's object (with its `BotController`) is destroyed by the
//   roster's `kill_bots` at the next round's READY, at the end of that frame; its pending
//   "back_to_checkpoint" and "random_jump" calls are dropped with it. `checkpoint_zone` may name
//   a zone of a course that is no longer loaded; a return then goes to the spawn point instead.

/// The behaviour of every racing character; `is_local` tells the player's own from a bot, and
/// the few things that differ between the two are kept by its `RacerSide`. The callback contract
/// of its events is written above. Its body is in three files by job: its life in a match
/// (player_controller.cpp), its motor (player_controller_motor.cpp: input, the action machine,
/// the physics step) and its contacts with the course (player_controller_contacts.cpp).
class PlayerController : public engine::Behaviour, public CharacterTuning {
 public:
  /// Current character state.
  PlayerState player_state = PlayerState::INACTIVE;
  /// Input of the current frame tick.
  PlayerInputState input_state = PlayerInputState::IDLE;
  /// Current action.
  PlayerActionState action_state = PlayerActionState::NONE;
  /// Played when the player's character starts a jump or a dive.
  engine::Ref<PlaySound> jump_sound;

  // The tuning fields, `rotation_speed` to `push_force_y`, come from `CharacterTuning`: that record
  // is their one definition (default and unit of each), and the character template applies it.

  /// Played when a jump or a dive starts.
  engine::Ref<engine::ParticleEffect> fx_jump;
  /// True for the player's character, false for a bot; set by `first_init`.
  bool is_local = false;
  /// The rigid body on the character's own object; looked up by `first_init`.
  engine::Ref<engine::Rigidbody> rigidbody;
  /// The character's animation controller ("State" integer, "Speed" float).
  engine::Ref<engine::Animator> animator;
  /// The character's skin set.
  engine::Ref<PlayerSkinController> player_skin;

  // -- life in a match
  /// One-time set-up: the body (angular speed cap 14), local or bot (a bot gets its
  /// `BotController`), the skin; ends INACTIVE.
  void first_init(int skin_index, bool is_bot);
  /// Puts the character still on a spawn point, facing `spawn_rot`, and makes it READY.
  void set_ready(engine::Vec3 spawn_pos, engine::Quat spawn_rot);
  /// Starts racing.
  void set_go();
  /// Ends the round for this character.
  void set_lost();

  // -- movement
  /// Changes the action and performs its entry (nothing when it is already the current one).
  void set_action_state(PlayerActionState new_state);
  /// Writes "State" when the value differs from the last one written.
  void set_animation_state(PlayerAnimSate new_anim_state);
  /// Writes 1 to "Speed".
  void update_move_animation();
  /// The player's input of this tick: stick and jump button.
  void update_input();
  /// A bot's input of this tick: its steering and jump request.
  void process_bot_AI();
  /// One frame tick of the action machine.
  void update_control();
  /// Probes for ground with up to five rays.
  void update_grounded();
  /// One physics step of drive, impulses, turning and the speed cap.
  void process_control();
  /// Caps the horizontal speed at the action's cap and the vertical at ±`max_gravity`.
  void clamp_velocity();
  /// The pending velocity change of a jump.
  void set_jump_vector();
  /// The pending velocity change of a dive (the body's velocity is zeroed).
  void set_dive_vector();
  /// Counts the action timer down by the frame's delta; true once it has run out.
  bool has_action_timer_ended();
  /// An animation clip ended: the action machine writes its animation again.
  void animation_ended();
  /// Ends the current action step at once.
  void end_action_timer();
  /// Sets the vertical velocity, keeping the horizontal one.
  void apply_velocity_y(float vy);
  /// Adds up × `gravity` as an acceleration.
  void apply_gravity();

  // -- read-only views of the character's own state (for the match, the camera and tests)
  /// Whether the last ground probe hit.
  bool get_is_grounded() const { return is_grounded; }
  /// Seconds left in the current action step.
  float get_action_timer() const { return action_timer; }
  /// Whether a tap in the air may start a dive.
  bool get_can_dive() const { return can_dive; }
  /// Whether the action machine skips its animation write.
  bool get_wait_for_animation() const { return wait_for_animation; }
  /// Last value written to "State".
  PlayerAnimSate get_anim_state() const { return anim_state; }
  /// Horizontal speed cap of the current action.
  float get_max_velocity() const { return max_velocity; }
  /// Drive factor of the current action.
  float get_move_speed_target() const { return move_speed_target; }
  /// Steering direction of the current tick.
  engine::Vec3 get_movement_vector() const { return movement_vector; }
  /// Pending velocity change.
  engine::Vec3 get_jump_vector() const { return jump_vector; }
  /// Pending angular velocity change.
  engine::Vec3 get_torque() const { return torque; }
  /// Rotation the body turns towards.
  engine::Quat get_rotation_target() const { return rotation_target; }
  /// Contact multiplier on the speed cap.
  float get_bonus_max_velocity() const { return bonus_max_velocity; }
  /// Contact multiplier on the drive.
  float get_bonus_move_speed() const { return bonus_move_speed; }
  /// Contact multiplier on the idle braking.
  float get_run_acceleration_bonus() const { return run_acceleration_bonus; }
  /// The bot steering, or null for the player's character.
  BotController* get_bot_controller() const { return bot_controller.get(); }
  /// The last checkpoint zone entered, or null.
  CheckPointZone* get_checkpoint_zone() const { return checkpoint_zone.get(); }
  /// Skin shown by the character.
  int get_current_skin_index() const { return current_skin_index; }
  /// Where the match or the roster last placed the character: its own spawn point.
  engine::Vec3 get_spawn_position() const { return spawn_position; }

  // -- engine calls
  /// Looks up the mask of the layer "Ground" for the ground probes.
  void awake() override;
  /// Frame tick, only in GO: the input of the tick, then the action machine.
  void update() override;
  /// Physics step, only in GO: the ground probes, then drive, impulses, turn and speed cap.
  void fixed_update() override;
  /// "Finish_Trigger" (a finish while racing), "Obstacle_Trigger" (a death), "CheckPoint_Zone".
  void on_trigger_enter(engine::Collider& other) override;
  /// Every step inside "Boost_Pad", "Slime", "Boost_Disc", "Bumper" or "Pusher", in any state.
  void on_trigger_stay(engine::Collider& other) override;
  /// Leaving any volume puts the three bonus multipliers back to 1.
  void on_trigger_exit(engine::Collider& other) override;
  /// A dive ends on touching anything solid but an obstacle.
  void on_collision_enter(const engine::Collision& collision) override;
  /// "back_to_checkpoint", "animation_ended", "end_action_timer", "apply_gravity".
  const engine::MethodTable& methods() const override;

 private:
  // -- life in a match: one entry per state, each given the state it leaves
  void set_state(PlayerState new_state);
  void enter_inactive();
  void enter_ready(PlayerState old_state);
  void enter_go();
  void enter_death(PlayerState old_state);
  void enter_win(PlayerState old_state);
  void enter_lost(PlayerState old_state);
  void make_new_body();
  void back_to_checkpoint();
  void set_ragdoll(bool is_ragdoll);
  void place(engine::Vec3 pos, engine::Quat rot);
  bool checkpoint_on_current_course() const;
  /// What differs between the player's character and a bot, chosen by `is_local`.
  const RacerSide& side() const;

  // -- motor
  void take_input(engine::Vec3 steering, float deflection, bool tap);
  void write_action_animation();
  void advance_action();
  void advance_on_ground(PlayerActionState moving_state);
  void start_charge();
  void start_dive_wind_up();
  void take_off();
  void spin(int tilt, int turn);

  PlayerAnimSate anim_state = PlayerAnimSate::NONE;
  engine::Vec3 movement_vector{0};
  engine::Vec3 jump_vector{0};
  float stick_velocity = 0;
  float move_speed_target = 0;
  engine::Quat rotation_target{1, 0, 0, 0};
  bool is_grounded = false;
  float max_velocity = 10;
  engine::Ref<BotController> bot_controller;
  int current_skin_index = 0;
  bool can_dive = false;
  float action_timer = 0;
  bool wait_for_animation = false;
  engine::Ref<CheckPointZone> checkpoint_zone;
  int layerMask = 0;
  engine::RayHint ground_hint_;  // the floor the ground probes met last
  float bonus_max_velocity = 1;
  float run_acceleration_bonus = 1;
  float bonus_move_speed = 1;
  float offset = -0.9f;
  engine::Vec3 torque{0};
  engine::Vec3 orientation{0};
  // The point the match or the roster last placed the character on (not a checkpoint return).
  engine::Vec3 spawn_position{0};
};

}  // namespace game
