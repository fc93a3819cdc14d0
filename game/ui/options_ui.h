#pragma once
// The options panel: sound and vibration toggles kept in the saved profile, music and effects
// volume sliders kept beside it, and a reset of the stored level number.

#include "engine/animation/clip_player.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/ui/toggle_ui.h"
#include "game/ui/volume_slider.h"

namespace game {

/// The options panel on its own object; `show()` loads the toggles from the profile, `hide()` fades
/// the panel out while the block screen keeps touches away.
class OptionsUI : public engine::Behaviour {
 public:
  /// The options panel of the scene, or null when none has been created.
  static inline engine::Ref<OptionsUI> instance;

  /// The sound option's toggle.
  engine::Ref<ToggleUI> toggle_sound;
  /// The vibration option's toggle.
  engine::Ref<ToggleUI> toggle_vibration;
  /// The music volume's slider (may be left unset).
  engine::Ref<VolumeSlider> music_slider;
  /// The effects volume's slider (may be left unset).
  engine::Ref<VolumeSlider> effects_slider;
  /// The panel's clip player, holding "Fadeout_canvas_fast".
  engine::Ref<engine::ClipPlayer> animation;

  /// Loads both toggles from the profile, the sliders from the volumes in use, and activates the
  /// panel.
  void show();
  /// Raises the block screen and plays the fade-out clip; its end lowers the block and hides the
  /// panel.
  void hide();
  /// Deactivates the panel and lowers the block screen (called by the fade-out clip's end).
  void fadeout_ended();
  /// Saves both toggles' values to the profile at once (called by a toggle's flip).
  void toggle_changed();
  /// Uses the sliders' volumes at once (called by a slider as it moves); nothing is stored yet.
  void volume_changed();
  /// Stores the sliders' volumes beside the profile (called when a slider is let go).
  void volume_released();
  /// Resets the profile's stored level number to 0; nothing else in the profile changes.
  void on_reset_button();

  /// Publishes `instance`.
  void awake() override;
  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;
};

}  // namespace game
