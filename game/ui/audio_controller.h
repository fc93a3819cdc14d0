#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Plays every sound effect of the game on three sources of its own, only while the profile's
/// sound option is on: channel 1 for UI buttons, 2 for effects, coins and hits, 3 for more effects.
class AudioController : public engine::Behaviour {
 public:
  /// The controller of the scene, or null when none has been created.
  static inline engine::Ref<AudioController> instance;

  /// Clip of a picked-up coin.
  engine::AudioClipRef coin_collected;
  /// Impact clips; `play_hit` picks one at random.
  std::vector<engine::AudioClipRef> hits;

  /// Publishes `instance` and adds the three sources, in the order channel 1, 2, 3.
  void awake() override;

  /// The profile's sound option, read anew at every play request.
  bool is_sound_on() const;
  /// Plays `clip` once on channel 1.
  void play_ui_button(const engine::AudioClipRef& clip);
  /// Plays `clip` once on channel 2.
  void play_fx(const engine::AudioClipRef& clip);
  /// Plays `coin_collected` once on channel 2.
  void play_coin_collected();
  /// Plays one of `hits` at random on channel 2, unless channel 2 is already playing.
  void play_hit();
  /// Plays `clip` once on channel 3.
  void play_fx2(const engine::AudioClipRef& clip);

  /// Names callable by clips and buttons ("play_coin_collected", "play_hit").
  const engine::MethodTable& methods() const override;

 private:
  engine::Ref<engine::AudioSource> source_1;
  engine::Ref<engine::AudioSource> source_2;
  engine::Ref<engine::AudioSource> source_3;
};

}  // namespace game
