#pragma once
// The racing character's tuning in one record: the values the character template puts on its
// `PlayerController`, and why each has the value it has.

namespace game {

class PlayerController;

/// The tuning of the racing character. The body is a frictionless capsule of mass 1 (radius 0.5,
/// height 2, its centre 1 above the feet) under the world's gravity of 9.81, stepped at 50 Hz.
/// With these values a character runs at 7 m/s, a standing jump rises 1.8 m and lasts 1.2 s in
/// the air (a running jump clears a 5 m gap, so the courses' 2.5 m gaps leave room to spare),
/// and a dive out of a jump goes on low and fast (a jump and a dive clear 10 m).
struct CharacterTuning {
  /// Turn rate: 0.3 of the remaining turn per 0.02 s step, a quick but visible turn.
  float rotation_speed = 15;
  /// Drive on the ground (m/s²): full speed in about 0.35 s. Idle braking is −this × 0.5.
  float run_speed = 20;
  /// Share of `run_speed` used as idle braking: the body stops in about a third of a second.
  float run_acceleration = 0.5f;
  /// Drive in the air (m/s²): enough to steer a jump, not to turn it around.
  float run_air_speed = 12;
  /// Extra acceleration of `apply_gravity` (only animation events use it).
  float gravity = -1;
  /// Vertical speed bound (m/s).
  float max_gravity = -10;
  /// Upward velocity change of a jump (m/s): 6²/(2 × 9.81) ≈ 1.8 m high.
  float jump_force = 6;
  /// Forward velocity change of a dive, on top of half the speed carried into it (m/s).
  float dive_force = 5;
  /// Upward velocity change of a dive (m/s): a low, flat lunge.
  float dive_force_y = 4;
  /// Horizontal speed cap running or standing (m/s).
  float max_velocity_ground = 7;
  /// Horizontal speed cap from a jump's start (m/s): a jump keeps the running speed.
  float max_velocity_air = 7;
  /// Horizontal speed cap of a dive (m/s): a dive is the fastest way forward.
  float max_velocity_dive = 9;
  /// Horizontal speed cap while stunned (m/s): a knock can throw the body further.
  float max_velocity_air_free = 10;
  /// Horizontal push of a bumper (m/s).
  float bump_force = 10;
  /// Vertical push of a bumper (m/s).
  float bump_force_y = 6;
  /// Horizontal push of a pusher (m/s).
  float push_force = 12;
  /// Vertical push of a pusher (m/s).
  float push_force_y = 6;

  /// Writes every value onto `pc`'s tuning fields.
  void apply_to(PlayerController& pc) const;
};

}  // namespace game
