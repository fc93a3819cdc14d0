#pragma once
// The click sound of a UI button.

#include "engine/audio/audio_clip.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"

namespace game {

/// Put next to a button: every click of it plays `clip` on the UI channel of the AudioController.
/// On an object without a button it does nothing.
class ButtonSound : public engine::Behaviour {
 public:
  /// The click clip.
  engine::AudioClipRef clip;

  /// Finds the button on its own object and listens to its clicks.
  void start() override;
  /// Plays `clip` through the controller (the click listener).
  void on_click();

  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;

 private:
  engine::Ref<engine::Button> button;
};

}  // namespace game
