#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Holds one clip that other behaviours play through the `AudioController` (a jump, a coin gain,
/// an unlocked skin).
class PlaySound : public engine::Behaviour {
 public:
  /// The clip to play.
  engine::AudioClipRef clip;
  /// False plays on channel 2 (`play_fx`), true on channel 3 (`play_fx2`).
  bool fx_2 = false;

  /// Plays `clip` once through the controller.
  void play();

  /// Names callable by clips and buttons ("play").
  const engine::MethodTable& methods() const override;
};

}  // namespace game
