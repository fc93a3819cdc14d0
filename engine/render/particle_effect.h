#pragma once
// A particle effect: a burst (jump dust, coin sparkle, finish confetti) that behaviours start with
// `play()`. Its particles are a pure function of the time since the play, so a seed and a script
// give the same picture, and drawing them never draws from the game's random source.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

/// A playable particle effect. Emits for `duration` seconds of game time after each `play()`
/// (for ever when `looping`); deactivating it stops the emission and clears its particles.
class ParticleEffect : public Behaviour {
 public:
  /// Seconds one play emits.
  float duration = 1;
  /// Emits until stopped.
  bool looping = false;
  /// Starts playing whenever the object becomes active.
  bool play_on_awake = false;
  /// Particles emitted per `duration`, spread evenly over it.
  int particles_per_play = 24;
  /// Seconds a particle lives.
  float start_lifetime = 0.8f;
  /// Speed a particle leaves the emitter with, units per second.
  float start_speed = 4;
  /// Width of a particle in world units.
  float start_size = 0.25f;
  /// Colour at birth; the alpha fades to zero over the particle's life.
  Color start_color = Color::white();
  /// Half-angle in degrees of the cone around the object's up (+y) that particles leave in.
  float spread_angle = 30;
  /// Downward acceleration of the particles, units per second squared.
  float gravity = 9.81f;

  /// One particle as the renderer draws it.
  struct Particle {
    Vec3 position;
    float size = 0;
    Color color;
  };

  /// Starts (or restarts) the effect. Ignored while the effect is inactive or disabled.
  void play();
  /// Stops emitting; particles already out live their life.
  void stop();
  /// Whether the effect is emitting now.
  bool is_playing() const;
  /// Number of plays started so far.
  int play_count() const { return play_count_; }
  /// Game time of the last play (negative before any).
  double last_play_time() const { return started_at_; }
  /// Appends the particles alive at the scene's current time (none while inactive or disabled).
  void append_particles(std::vector<Particle>& out) const;

  void on_enable() override;
  void on_disable() override;

 private:
  double started_at_ = -1;
  double stopped_at_ = -1;  // when the emission of the last play was cut short
  bool emitting_ = false;
  bool cleared_ = true;  // no particles of the last play remain
  int play_count_ = 0;
};

}  // namespace engine
