#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/behaviour.h"
#include "game/ui/audio_settings.h"

namespace game {

/// Plays every sound effect of the game on three sources of its own, only while the profile's
/// sound option is on: channel 1 for UI buttons, 2 for effects, coins and hits, 3 for more effects.
/// It also plays the music: each frame it looks at the screen and the match and asks for the
/// theme that belongs there (the menu's, a race's, the final round's), crossfading when that
/// changes, with the countdown's beeps, the start's GO and a stinger for each result. Effects as
/// long as a jingle lower the music while they play. The sound option mutes the music too; the
/// options' volumes scale the effects and the music.
class AudioController : public engine::Behaviour {
 public:
  /// The controller of the scene, or null when none has been created.
  static inline engine::Ref<AudioController> instance;

  /// Effects at least this long (seconds) are jingles: the music ducks under them.
  static constexpr float kJingleLength = 0.5f;
  /// Seconds a change of theme crossfades over.
  static constexpr float kCrossfade = 1.2f;

  /// Clip of a picked-up coin.
  engine::AudioClipRef coin_collected;
  /// Impact clips; `play_hit` picks one at random.
  std::vector<engine::AudioClipRef> hits;

  /// Publishes `instance`, adds the three sources, in the order channel 1, 2, 3, and loads the
  /// volumes from the store.
  void awake() override;
  /// Follows the screens with the music; applies the volumes and the sound option.
  void update() override;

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

  /// The volumes in use (the options' sliders), loaded from the store on creation.
  const AudioSettings& volumes() const { return volumes_; }
  /// Uses these volumes from now on (0 to 100 each, clamped), without storing them.
  void set_volumes(int music_volume, int effects_volume);
  /// Stores the volumes in use beside the profile.
  void save_volumes();
  /// The theme the present screen plays ("menu", "race", "final"; "" while none does).
  const std::string& theme() const { return theme_; }

  /// Names callable by clips and buttons ("play_coin_collected", "play_hit").
  const engine::MethodTable& methods() const override;

 private:
  void play_on(engine::AudioSource& source, const engine::AudioClipRef& clip);
  void apply_volumes();
  void follow_screens(double now);
  void set_theme(const std::string& name, float fade, double now);

  engine::Ref<engine::AudioSource> source_1;
  engine::Ref<engine::AudioSource> source_2;
  engine::Ref<engine::AudioSource> source_3;

  AudioSettings volumes_;
  float applied_effects_ = -1, applied_music_ = -1;
  std::string theme_;
  int last_session_ = -1, last_match_ = -1;
  double countdown_start_ = 0;
  int beeps_ = 0;
  bool final_round_ = false, match_won_ = false;
  bool after_result_ = false;  // a result's stinger plays; the menu's theme follows it
};

}  // namespace game
