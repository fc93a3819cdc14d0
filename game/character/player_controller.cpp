/*
 * Drives a racer through its match states, from set-up and placement to racing, then a finish, a
 * loss or a death with a delayed return. Changes go through `set_state`, which stores the new
 * state and then runs its entry, and an entry may call `set_state` again, so one request can pass
 * through several states. `place` is the shared reset behind both a fresh start and a checkpoint
 * return, and it ends in READY. `first_init` has to come first, because it finds the rigid body
 * and sets `is_local`, which `side()` uses to choose the player's or the bot's rules.
 */
#include "game/character/player_controller.h"

#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "game/bots/bot_controller.h"
#include "game/bots/check_point_zone.h"
#include "game/character/player_controller_side.h"
#include "game/character/player_skin_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"

// The character's life in a match: set-up, placement, the state machine and the return after a
// death. Its motor and its contacts are in the two files beside this one.

namespace game {

using engine::Quat;
using engine::Vec3;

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
  // Reached only by a value outside the enum, such as a cast integer. With no default case, a
  // compiler that warns about unhandled enumerators can point out a newly added state.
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

void PlayerController::awake() {
  layerMask = engine::layers().get_mask({"Ground"});
}

// Built once, on the first call, on top of the base table. The delayed return in `enter_death`
// asks for "back_to_checkpoint" by string, so the name here and the name there must change
// together.
const engine::MethodTable& PlayerController::methods() const {
  static const auto table = engine::MethodTable::of<PlayerController>(
      Behaviour::methods(), {{"back_to_checkpoint", &PlayerController::back_to_checkpoint},
                             {"animation_ended", &PlayerController::animation_ended},
                             {"end_action_timer", &PlayerController::end_action_timer},
                             {"apply_gravity", &PlayerController::apply_gravity}});
  return table;
}

const RacerSide& PlayerController::side() const {
  return RacerSide::of(is_local);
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
  // A new character already starts as INACTIVE, so this runs no entry and leaves the object's
  // active flag alone; from any other state it hides the object.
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
  side().placed(*this);
  // Drops impulses still pending from before the move, which the next physics step would otherwise
  // apply at the new place.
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
  // Stored before the entry runs, so calls made from inside it see the new state. Nothing writes
  // the state after the switch, so a nested change stands: GO to DEATH ends as INACTIVE.
  player_state = new_state;
  if (old_state == new_state) return;

  switch (new_state) {
    case PlayerState::INACTIVE:
      return enter_inactive();
    case PlayerState::READY:
      return enter_ready(old_state);
    case PlayerState::GO:
      return enter_go();
    case PlayerState::RAGDOLL:
      return;
    case PlayerState::DEATH:
      return enter_death(old_state);
    case PlayerState::WIN:
      return enter_win(old_state);
    case PlayerState::LOST:
      return enter_lost(old_state);
  }
}

void PlayerController::enter_inactive() {
  game_object().set_active(false);
  set_action_state(PlayerActionState::IDLE);
}

void PlayerController::enter_ready(PlayerState old_state) {
  // Only a character coming from INACTIVE is shown again; one marked LOST while hidden stays
  // hidden when placed.
  if (old_state == PlayerState::INACTIVE) game_object().set_active(true);
  set_action_state(PlayerActionState::IDLE);
}

void PlayerController::enter_go() {
  set_action_state(PlayerActionState::IDLE);
  side().started(*this);
}

void PlayerController::enter_death(PlayerState old_state) {
  if (old_state != PlayerState::GO) return;
  // Hidden before the match hears of the death. A true result from `died` means no return is
  // scheduled; otherwise it follows one second later.
  set_state(PlayerState::INACTIVE);
  if (side().died(GameplayController::instance.get())) return;
  invoke("back_to_checkpoint", 1.0f);
}

void PlayerController::enter_win(PlayerState old_state) {
  if (old_state != PlayerState::GO) return;
  GameplayController* m = GameplayController::instance.get();
  if (m) side().finished(*m);
  // Read after `finished`, since that call can itself end the round; an earlier read would hide
  // the character whose finish ended it.
  if (!m || m->gameState() != GameState::LOST) {
    set_state(PlayerState::INACTIVE);
    return;
  }
  // The round ended with this finish: the character stays in sight where it finished.
  side().finished_last(*this);
}

void PlayerController::enter_lost(PlayerState old_state) {
  if (old_state != PlayerState::GO) return;
  set_action_state(PlayerActionState::IDLE);
  set_state(PlayerState::INACTIVE);
}

bool PlayerController::checkpoint_on_current_course() const {
  if (!checkpoint_zone) return false;
  GameplayController* m = GameplayController::instance.get();
  if (!m || !m->current_level) return true;  // no course to compare with: trust the zone
  // The zone belongs to the course when it sits under the current level in the hierarchy.
  return checkpoint_zone->transform().is_child_of(m->current_level->transform());
}

void PlayerController::back_to_checkpoint() {
  // Without a zone of the current course (none entered yet, or one left from an earlier course)
  // the character goes back to its own spawn point rather than to another course or mid-air.
  const Vec3 p =
      checkpoint_on_current_course() ? checkpoint_zone->get_pos_in_zone() : spawn_position;
  // Passing through READY matters, because the GO entry does not activate the object: after a
  // death the path is INACTIVE, READY (shown), GO. The character faces the identity rotation, not
  // its spawn rotation.
  place(p, engine::identity());
  set_state(PlayerState::GO);
}

void PlayerController::set_ragdoll(bool is_ragdoll) {
  if (!rigidbody) return;
  if (is_ragdoll) {
    rigidbody->set_constraints(engine::RigidbodyConstraints::NONE);
  } else {
    // Spin is cleared before rotation is frozen, so a tumbling body does not carry it into the
    // upright state.
    rigidbody->set_angular_velocity(Vec3(0));
    rigidbody->set_constraints(engine::RigidbodyConstraints::FREEZE_ROTATION);
    rigidbody->set_angular_velocity(Vec3(0));
  }
}

}  // namespace game
