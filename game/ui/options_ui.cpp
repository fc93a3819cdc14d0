/*
 * Carries values between the panel's controls and two owners: the toggles go to the profile, the
 * volumes to the audio controller. Showing copies the current values into the controls before the
 * panel becomes active, and the change handlers copy them back. Hiding has two halves: one raises
 * the block screen and starts the clip, the other lowers the block and deactivates the panel.
 */
#include "game/ui/options_ui.h"

#include "engine/scene/game_object.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/global_canvas.h"
#include "game/ui/panel_fade.h"

namespace game {

void OptionsUI::awake() {
  instance = this;
}

void OptionsUI::show() {
  const DataManager::UserData& profile = DataManager::instance().user_data;
  toggle_sound->set(profile.sound_on);
  toggle_vibration->set(profile.vibration_on);
  // Without a controller the sliders keep their last values and the panel still opens.
  if (AudioController* audio = AudioController::instance.get()) {
    if (music_slider) music_slider->set(audio->volumes().music_volume);
    if (effects_slider) effects_slider->set(audio->volumes().effects_volume);
  }
  game_object().set_active(true);
}

void OptionsUI::hide() {
  // Raised before the clip is tried, because a clip that cannot play lowers it again at once; in
  // the opposite order the block would stay up.
  if (GlobalCanvas::instance) GlobalCanvas::instance->coverScreen(true);
  // A clip that cannot play (the panel already hidden, or no such clip) would never end, and the
  // block screen would stay up over the whole game: finish the hide at once instead.
  if (!animation->play(kFadeoutClipName)) fadeout_ended();
}

void OptionsUI::fadeout_ended() {
  if (GlobalCanvas::instance) GlobalCanvas::instance->coverScreen(false);
  game_object().set_active(false);
}

// Both values are sent whichever toggle flipped, so the unchanged one is passed along with its
// current state.
void OptionsUI::toggle_changed() {
  DataManager::instance().set_sound_vibration(toggle_sound->is_on, toggle_vibration->is_on);
}

void OptionsUI::volume_changed() {
  AudioController* audio = AudioController::instance.get();
  if (!audio) return;
  // The two volumes are set as a pair, so an unset slider passes the volume already in use and
  // leaves it unchanged.
  audio->set_volumes(music_slider ? music_slider->value : audio->volumes().music_volume,
                     effects_slider ? effects_slider->value : audio->volumes().effects_volume);
}

// Applies the sliders once more before saving, so the final positions are the ones in use when the
// volumes are stored.
void OptionsUI::volume_released() {
  volume_changed();
  if (AudioController* audio = AudioController::instance.get()) audio->save_volumes();
}

void OptionsUI::on_reset_button() {
  DataManager::instance().set_level(0);
}

const engine::MethodTable& OptionsUI::methods() const {
  static const auto table = engine::MethodTable::of<OptionsUI>(
      Behaviour::methods(), {{"show", &OptionsUI::show},
                             {"hide", &OptionsUI::hide},
                             {"fadeout_ended", &OptionsUI::fadeout_ended},
                             {"toggle_changed", &OptionsUI::toggle_changed},
                             {"volume_changed", &OptionsUI::volume_changed},
                             {"volume_released", &OptionsUI::volume_released},
                             {"on_reset_button", &OptionsUI::on_reset_button}});
  return table;
}

}  // namespace game
