#pragma once
// The racing character's tuning in one record: the one definition of the tuning fields that
// `PlayerController` carries (it derives from this record), each with its default, its unit and
// why it has that value.

namespace game {

class PlayerController;

/// The tuning of the racing character. A `PlayerController` starts with these defaults, and they
/// are what the game plays: the character template applies this record (with any change a caller
/// made to it) to the behaviour it builds. The body is a frictionless capsule of mass 1 (radius
/// 0.5, height 2, its centre 1 above the feet) under the world's gravity of 9.81 m/s², stepped at
/// 50 Hz. With these values a character runs at 7 m/s, a standing jump rises 1.8 m and lasts 1.2 s
/// in the air (a running jump clears a 5 m gap, so the courses' 2.5 m gaps leave room to spare),
/// and a dive out of a jump goes on low and fast (a jump and a dive clear 10 m).
struct CharacterTuning {
  /// Turn rate (1/s), default 15: 0.3 of the remaining turn per 0.02 s step, a quick but visible
  /// turn.
  float rotation_speed = 15;
  /// Drive on the ground (m/s²), default 20: full speed in about 0.35 s. Its negative is the idle
  /// braking factor (1/s), so idle braking is −this × `run_acceleration`.
  float run_speed = 20;
  /// Share of `run_speed` used as idle braking (factor), default 0.5: the body stops in about a
  /// third of a second.
  float run_acceleration = 0.5f;
  /// Drive in the air (m/s²), default 12: enough to steer a jump, not to turn it around.
  float run_air_speed = 12;
  /// Extra acceleration of `apply_gravity` (m/s², up is positive), default −1 (only animation
  /// events use it).
  float gravity = -1;
  /// Vertical speed bound (m/s), default −10: vertical velocity stays in [this, −this].
  float max_gravity = -10;
  /// Upward velocity change of a jump (m/s), default 6: 6²/(2 × 9.81) ≈ 1.8 m high.
  float jump_force = 6;
  /// Forward velocity change of a dive, on top of half the speed carried into it (m/s),
  /// default 5.
  float dive_force = 5;
  /// Upward velocity change of a dive (m/s), default 4: a low, flat lunge.
  float dive_force_y = 4;
  /// Horizontal speed cap running or standing (m/s), default 7.
  float max_velocity_ground = 7;
  /// Horizontal speed cap from a jump's start (m/s), default 7: a jump keeps the running speed.
  float max_velocity_air = 7;
  /// Horizontal speed cap of a dive, and the cap on the speed carried into it (m/s), default 9:
  /// a dive is the fastest way forward.
  float max_velocity_dive = 9;
  /// Horizontal speed cap while stunned (m/s), default 10: a knock can throw the body further.
  float max_velocity_air_free = 10;
  /// Horizontal push of a bumper (m/s), default 10.
  float bump_force = 10;
  /// Vertical push of a bumper (m/s), default 6.
  float bump_force_y = 6;
  /// Horizontal push of a pusher (m/s), default 12.
  float push_force = 12;
  /// Vertical push of a pusher (m/s), default 6.
  float push_force_y = 6;

  /// Writes every value onto `pc`'s tuning fields.
  void apply_to(PlayerController& pc) const;
};

}  // namespace game
