/*
 * Copies a tuning record onto a character's behaviour, field by field.
 */
#include "game/character/character_tuning.h"

#include "game/character/player_controller.h"

namespace game {

// Later edits to the record don't reach `pc` until this runs again. A field added to the record
// needs its own line here, or `pc` keeps the value it had.
void CharacterTuning::apply_to(PlayerController& pc) const {
  pc.rotation_speed = rotation_speed;
  pc.run_speed = run_speed;
  pc.run_acceleration = run_acceleration;
  pc.run_air_speed = run_air_speed;
  pc.gravity = gravity;
  pc.max_gravity = max_gravity;
  pc.jump_force = jump_force;
  pc.dive_force = dive_force;
  pc.dive_force_y = dive_force_y;
  pc.max_velocity_ground = max_velocity_ground;
  pc.max_velocity_air = max_velocity_air;
  pc.max_velocity_dive = max_velocity_dive;
  pc.max_velocity_air_free = max_velocity_air_free;
  pc.bump_force = bump_force;
  pc.bump_force_y = bump_force_y;
  pc.push_force = push_force;
  pc.push_force_y = push_force_y;
}

}  // namespace game
