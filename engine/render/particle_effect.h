#pragma once
// A particle effect: a burst (jump dust, coin sparkle, finish confetti) that behaviours start with
// `play()`. Until the renderer draws particles it keeps what a drawn effect would report: whether
// it is emitting and how often it was started.

#include "engine/scene/behaviour.h"

namespace engine {

/// A playable particle effect. Emits for `duration` seconds of game time after each `play()`
/// (for ever when `looping`); deactivating it stops the emission.
class ParticleEffect : public Behaviour {
 public:
  /// Seconds one play emits.
  float duration = 1;
  /// Emits until stopped.
  bool looping = false;
  /// Starts playing whenever the object becomes active.
  bool play_on_awake = false;

  /// Starts (or restarts) the effect. Ignored while the effect is inactive or disabled.
  void play();
  /// Stops emitting.
  void stop();
  /// Whether the effect is emitting now.
  bool is_playing() const;
  /// Number of plays started so far.
  int play_count() const { return play_count_; }
  /// Game time of the last play (negative before any).
  double last_play_time() const { return started_at_; }

  void on_enable() override;
  void on_disable() override;

 private:
  double started_at_ = -1;
  bool emitting_ = false;
  int play_count_ = 0;
};

}  // namespace engine
