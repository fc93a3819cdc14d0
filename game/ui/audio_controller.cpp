/*
 * Checks the profile's sound option on each play request, then hands the clip to one of three
 * sources. awake() creates those sources, so it must run before a play call made with sound on.
 * Switching the option off blocks new requests only; nothing here stops a clip that is already
 * sounding.
 */
#include "game/ui/audio_controller.h"

#include "engine/scene/game_object.h"
#include "game/profile/data_manager.h"

namespace game {

void AudioController::awake() {
  instance = this;
  source_1 = game_object().add_component<engine::AudioSource>();
  source_2 = game_object().add_component<engine::AudioSource>();
  source_3 = game_object().add_component<engine::AudioSource>();
}

bool AudioController::is_sound_on() const {
  return DataManager::instance().user_data.sound_on;
}

void AudioController::play_ui_button(const engine::AudioClipRef& clip) {
  if (!is_sound_on()) return;
  source_1->play_one_shot(clip);
}

void AudioController::play_fx(const engine::AudioClipRef& clip) {
  if (!is_sound_on()) return;
  source_2->play_one_shot(clip);
}

void AudioController::play_coin_collected() {
  if (!is_sound_on()) return;
  source_2->play_one_shot(coin_collected);
}

void AudioController::play_hit() {
  if (!is_sound_on()) return;
  // Coins and play_fx() share this source, so a coin clip still sounding also suppresses the hit.
  if (source_2->is_playing()) return;  // dropped, not queued
  // Without any impact clip there is nothing to pick; drawing from an empty list would read
  // past its end.
  if (hits.empty()) return;
  // The upper bound is exclusive: three clips give an index of 0, 1 or 2.
  const int i = random().range(0, static_cast<int>(hits.size()));
  source_2->play_one_shot(hits[static_cast<std::size_t>(i)]);
}

void AudioController::play_fx2(const engine::AudioClipRef& clip) {
  if (!is_sound_on()) return;
  source_3->play_one_shot(clip);
}

const engine::MethodTable& AudioController::methods() const {
  static const auto table = engine::MethodTable::of<AudioController>(
      Behaviour::methods(), {{"play_coin_collected", &AudioController::play_coin_collected},
                             {"play_hit", &AudioController::play_hit}});
  return table;
}

}  // namespace game
