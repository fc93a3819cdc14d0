/*
 * Turns play requests and the state of the screen and match into calls on the audio device. Every
 * public play method checks the sound option first and then goes through play_on, which may also
 * lower the music. Each update pushes changed volumes, then follow_screens compares the session
 * and match states with those of the previous call and reacts through set_theme and one-off
 * stingers. awake has to run before an effect is played, since it creates the sources that the
 * play methods dereference.
 */
#include "game/ui/audio_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/storage/storage.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/session_manager.h"
#include "game/profile/data_manager.h"

namespace game {

void AudioController::awake() {
  instance = this;
  source_1 = game_object().add_component<engine::AudioSource>();
  source_2 = game_object().add_component<engine::AudioSource>();
  source_3 = game_object().add_component<engine::AudioSource>();
  volumes_ = AudioSettings::load(engine::storage());
  apply_volumes();
}

bool AudioController::is_sound_on() const {
  return DataManager::instance().user_data.sound_on;
}

void AudioController::play_on(engine::AudioSource& source, const engine::AudioClipRef& clip) {
  // A clip that did not start must not lower the music, so the length is looked at only after
  // success.
  if (!source.play_one_shot(clip)) return;
  // A jingle (a result, a skin unlocked) is heard over the music.
  if (clip->length() >= kJingleLength)
    engine::audio_device().duck_music(clip->length(), scene().time().time_precise());
}

void AudioController::play_ui_button(const engine::AudioClipRef& clip) {
  if (!is_sound_on()) return;
  play_on(*source_1, clip);
}

void AudioController::play_fx(const engine::AudioClipRef& clip) {
  if (!is_sound_on()) return;
  play_on(*source_2, clip);
}

void AudioController::play_coin_collected() {
  if (!is_sound_on()) return;
  play_on(*source_2, coin_collected);
}

void AudioController::play_hit() {
  if (!is_sound_on()) return;
  // Channel 2 also carries play_fx and the coin sound, so either of those still playing suppresses
  // a hit too.
  if (source_2->is_playing()) return;  // dropped, not queued
  // Without any impact clip there is nothing to pick; drawing from an empty list would read
  // past its end.
  if (hits.empty()) return;
  const int i = random().range(0, static_cast<int>(hits.size()));
  play_on(*source_2, hits[static_cast<std::size_t>(i)]);
}

void AudioController::play_fx2(const engine::AudioClipRef& clip) {
  if (!is_sound_on()) return;
  play_on(*source_3, clip);
}

void AudioController::set_volumes(int music_volume, int effects_volume) {
  volumes_.music_volume = std::clamp(music_volume, 0, 100);
  volumes_.effects_volume = std::clamp(effects_volume, 0, 100);
  apply_volumes();
}

void AudioController::save_volumes() {
  volumes_.save(engine::storage());
}

void AudioController::apply_volumes() {
  // The sound option mutes the music at once (it fades in a few milliseconds); effects already
  // playing finish, and no new one starts while it is off.
  const float effects = static_cast<float>(volumes_.effects_volume) / 100.0f;
  const float music = is_sound_on() ? static_cast<float>(volumes_.music_volume) / 100.0f : 0.0f;
  // Runs every frame, so the device is called only on a change. The applied values start at -1,
  // which no real volume equals, so the first call gets through.
  if (effects == applied_effects_ && music == applied_music_) return;
  applied_effects_ = effects;
  applied_music_ = music;
  engine::audio_device().set_volumes(effects, music);
}

void AudioController::update() {
  // Polling here is how a changed sound option reaches the music; nothing has to notify this
  // class.
  apply_volumes();
  follow_screens(scene().time().time_precise());
}

void AudioController::set_theme(const std::string& name, float fade, double now) {
  // Asking again for the theme already set does nothing, so moving between two menu screens does
  // not restart the music.
  if (name == theme_) return;
  theme_ = name;
  engine::audio_device().play_music(name, fade, now);
}

void AudioController::follow_screens(double now) {
  using Session = SessionManager::SessionState;
  SessionManager* session = SessionManager::instance.get();
  if (!session) return;  // a scene of one screen (a test) has no music
  GameplayController* match = GameplayController::instance.get();
  const Session screen = session->get_state();
  const int session_state = static_cast<int>(screen);
  const GameState state = match ? match->gameState() : GameState::INACTIVE;
  // Outside gameplay the match state counts as -1, so coming back into gameplay registers as a
  // change even if the match is in the same state as before.
  const int match_state = screen == Session::GAMEPLAY ? static_cast<int>(state) : -1;
  const bool changed = session_state != last_session_ || match_state != last_match_;
  last_session_ = session_state;
  last_match_ = match_state;
  engine::AudioDevice& device = engine::audio_device();
  const bool sound = is_sound_on();

  if (screen == Session::MAINMENU || screen == Session::CUSTOMMENU) {
    // Leaving for a menu during a result's stinger cancels the pending switch, as the menu theme
    // is requested right here.
    after_result_ = false;
    set_theme("menu", kCrossfade, now);
    return;
  }
  if (screen != Session::GAMEPLAY || !match) return;

  if (changed) {
    switch (state) {
      case GameState::INACTIVE:
      case GameState::READY:
      case GameState::MATCHMAKING:
        after_result_ = false;
        set_theme("menu", kCrossfade, now);
        break;
      case GameState::COUNTDOWN:
        // The room goes quiet for the beeps.
        set_theme("", 0.6f, now);
        countdown_start_ = now;
        beeps_ = 0;
        break;
      case GameState::GO:
        final_round_ = match->get_current_round() == 3;
        // Settled at GO and read when the round is cleared: the final and the tutorial then play
        // "win", other rounds "qualified".
        match_won_ = final_round_ || match->is_tutorial();
        if (sound) device.play_stinger("go", now);
        set_theme(final_round_ ? "final" : "race", 0.25f, now);
        break;
      case GameState::CLEARED:
      case GameState::LOST:
        set_theme("", 0.5f, now);
        if (sound)
          device.play_stinger(state == GameState::LOST ? "lose"
                              : match_won_             ? "win"
                                                       : "qualified",
                              now);
        after_result_ = true;
        break;
      case GameState::FAILED:
        break;
    }
  }
  if (state == GameState::COUNTDOWN) {
    // A beep on each whole second left before the start: "2", "1", then GO.
    const int due = static_cast<int>(std::floor(now - countdown_start_ + 1e-6)) + 1;
    const int total = static_cast<int>(std::ceil(GameplayController::kCountdownTime - 1e-6));
    // The first beep is due in the frame the countdown starts and the second one second later. A
    // slow frame catches up on missed beeps, and total stops extra ones if the countdown state
    // lasts longer. Beeps are counted even while muted, so turning the sound on midway does not
    // release the earlier ones.
    while (beeps_ < std::min(due, total)) {
      ++beeps_;
      if (sound) device.play_stinger("count", now);
    }
  }
  // Checked on every gameplay frame, not just on a change, because the stinger ends while the
  // match state stays the same. With the sound off no result stinger is started, so the menu theme
  // need not wait for one.
  if (after_result_ && !device.stinger_playing(now)) {
    after_result_ = false;
    set_theme("menu", kCrossfade, now);
  }
}

const engine::MethodTable& AudioController::methods() const {
  static const auto table = engine::MethodTable::of<AudioController>(
      Behaviour::methods(), {{"play_coin_collected", &AudioController::play_coin_collected},
                             {"play_hit", &AudioController::play_hit}});
  return table;
}

}  // namespace game
