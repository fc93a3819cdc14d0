/*
 * Checks which of three audio sources a sound request reaches and when a request is dropped, using
 * silent clips whose lengths set the timing. SoundScene builds a world with one AudioController
 * and keeps its sources in channel order, so sources[0] is channel 1. Tests make requests, advance
 * simulated time and compare the play counts, which add up over the whole test. The sound option
 * comes from the DataManager profile, and hits are predicted with a second random generator on the
 * world's seed.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/random.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/play_sound.h"
#include "test_world.h"

using namespace engine;
using game::AudioController;
using game::DataManager;
using game::PlaySound;

namespace {

// Only the length matters: 0.25 s becomes 2000 zero samples at 8000 per second, and 0 s an empty
// clip that is over at once.
AudioClipRef silence(const char* name, float seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 8000), 0);
  return AudioClip::from_samples(name, 8000, 1, samples);
}

// Members are initialised in the order declared, so `w` must stay first: the object and the
// controller are made from it and are references into it.
struct SoundScene {
  TestWorld w;
  GameObject& go = w.make("AudioController");
  AudioController& audio = go.add_component<AudioController>();
  AudioClipRef click = silence("click", 0.05f);
  AudioClipRef jump = silence("jump", 0.25f);
  AudioClipRef long_fx = silence("long", 2.0f);
  std::vector<AudioSource*> sources;

  SoundScene() {
    audio.coin_collected = silence("coin", 0.3f);
    audio.hits = {silence("hit_1", 0.2f), silence("hit_2", 0.2f), silence("hit_3", 0.2f)};
    // The clips are assigned before the first frame runs, and the sources are collected after it.
    // The pointers belong to `go` and must not be used once it is destroyed.
    w.run_frames(1);
    sources = go.get_components<AudioSource>();
  }
  std::array<int, 3> counts() const {
    return {sources[0]->play_count(), sources[1]->play_count(), sources[2]->play_count()};
  }
  // The setter takes both options, so the current vibration value is passed back unchanged.
  void set_sound(bool on) {
    DataManager::instance().set_sound_vibration(on, DataManager::instance().user_data.vibration_on);
  }
};

}  // namespace

TEST(AudioController, PublishesItselfAndMakesThreeSources) {
  SoundScene s;
  EXPECT_EQ(AudioController::instance.get(), &s.audio);
  ASSERT_EQ(s.sources.size(), 3u);
  for (AudioSource* src : s.sources) {
    EXPECT_TRUE(src->is_active_and_enabled());
    EXPECT_FLOAT_EQ(src->volume, 1);
  }
  s.w.scene.destroy(s.go);
  s.w.run_frames(1);
  EXPECT_FALSE(AudioController::instance);
}

TEST(AudioController, EachOperationPlaysOnItsChannel) {
  struct Case {
    const char* label;
    std::function<void(SoundScene&)> call;
    int channel;  // 1 to 3
    std::function<AudioClipRef(SoundScene&)> clip;
  } cases[] = {
      {"play_ui_button", [](SoundScene& s) { s.audio.play_ui_button(s.click); }, 1,
       [](SoundScene& s) { return s.click; }},
      {"play_fx", [](SoundScene& s) { s.audio.play_fx(s.jump); }, 2,
       [](SoundScene& s) { return s.jump; }},
      {"play_coin_collected", [](SoundScene& s) { s.audio.play_coin_collected(); }, 2,
       [](SoundScene& s) { return s.audio.coin_collected; }},
      {"play_fx2", [](SoundScene& s) { s.audio.play_fx2(s.jump); }, 3,
       [](SoundScene& s) { return s.jump; }},
      {"play_hit", [](SoundScene& s) { s.audio.play_hit(); }, 2,
       [](SoundScene& s) {  // the first draw of the world's seed
         // A fresh generator on the same seed repeats the first draw. This works because each case
         // gets its own SoundScene and nothing has drawn before the hit.
         engine::Random first(1);
         return s.audio.hits[static_cast<std::size_t>(first.range(0, 3))];
       }},
  };
  for (const auto& c : cases) {
    SoundScene s;
    c.call(s);
    // Exactly one play on the expected channel and none on the other two; channel numbers start at
    // 1, indexes at 0.
    std::array<int, 3> want{0, 0, 0};
    want[static_cast<std::size_t>(c.channel - 1)] = 1;
    EXPECT_EQ(s.counts(), want) << c.label;
    EXPECT_EQ(s.sources[static_cast<std::size_t>(c.channel - 1)]->last_clip(), c.clip(s))
        << c.label;
    EXPECT_TRUE(s.sources[static_cast<std::size_t>(c.channel - 1)]->is_playing()) << c.label;
  }
}

TEST(AudioController, SoundOptionIsReadAtEveryRequest) {
  SoundScene s;
  s.audio.play_fx(s.long_fx);
  s.set_sound(false);
  EXPECT_FALSE(s.audio.is_sound_on());
  s.audio.play_ui_button(s.click);
  s.audio.play_fx(s.jump);
  s.audio.play_coin_collected();
  s.audio.play_fx2(s.jump);
  // The long clip lasts 2 s. Without this wait the hit would be dropped because the channel is
  // busy, and the test would say nothing about the option.
  s.w.run_seconds(2.5f);  // channel 2 free again, so play_hit would play if sound were on
  s.audio.play_hit();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 1, 0})) << "nothing plays while the option is off";

  // No restart: the next request after switching back on sounds.
  s.set_sound(true);
  s.audio.play_ui_button(s.click);
  EXPECT_EQ(s.counts(), (std::array<int, 3>{1, 1, 0}));
}

TEST(AudioController, SoundsAlreadyPlayingFinishWhenSoundIsTurnedOff) {
  SoundScene s;
  s.audio.play_fx(s.long_fx);
  s.set_sound(false);
  // After 1 s the 2 s clip must still sound; another 1.1 s makes 2.1 s, just past its end.
  s.w.run_seconds(1);
  EXPECT_TRUE(s.sources[1]->is_playing());
  s.w.run_seconds(1.1f);
  EXPECT_FALSE(s.sources[1]->is_playing());
}

TEST(AudioController, TwoEffectsInOneFrameOverlapOnChannelTwo) {
  SoundScene s;
  s.audio.play_fx(s.jump);
  s.audio.play_fx(s.long_fx);
  // Both one-shots share the source as separate voices. At 0.5 s the 0.25 s clip has ended and the
  // 2 s clip goes on.
  EXPECT_EQ(s.sources[1]->voice_count(), 2);
  s.w.run_seconds(0.5f);
  EXPECT_EQ(s.sources[1]->voice_count(), 1) << "the first one-shot was not cut off early";
}

TEST(AudioController, HitIsDroppedWhileChannelTwoPlays) {
  SoundScene s;
  // Occupies channel 3 alone, which must not hold back the hit on channel 2.
  s.audio.play_fx2(s.long_fx);
  s.audio.play_hit();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 1, 1})) << "only channel 2 decides";

  s.audio.play_hit();  // the first hit still sounds
  s.audio.play_coin_collected();
  // The hit lasts 0.2 s and the coin 0.3 s, so at 0.25 s the coin alone keeps the channel busy.
  // The next wait brings the total to 0.35 s and frees it.
  s.w.run_seconds(0.25f);  // the hit is over, the coin is not
  s.audio.play_hit();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 2, 1}));

  s.w.run_seconds(
      0.1f);  // every sound on channel 2 has ended: the next hit plays, not a queued one
  s.audio.play_hit();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 3, 1}));
  // A dropped hit that had been queued would start within this second and raise the count.
  s.w.run_seconds(1);
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 3, 1}));
}

TEST(AudioController, HitsAreDrawnFromTheGameRandomSourceOnlyWhenPlayed) {
  SoundScene s;
  s.audio.hits = {silence("a", 0), silence("b", 0),
                  silence("c", 0)};  // over at once: every hit plays
  engine::Random expected(1);
  std::array<int, 3> picked{0, 0, 0};
  for (int i = 0; i < 300; ++i) {
    // If the dropped hit used up a draw, the game's generator would run one step ahead of
    // `expected` and the indexes would soon differ. The 0.3 s wait outlasts the 0.25 s jump, so
    // the hit after it plays.
    if (i % 10 == 0) {  // a request while channel 2 plays draws nothing
      s.audio.play_fx(s.jump);
      s.audio.play_hit();
      s.w.run_seconds(0.3f);
    }
    s.audio.play_hit();
    const AudioClipRef& clip = s.sources[1]->last_clip();
    const int index = clip == s.audio.hits[0] ? 0 : (clip == s.audio.hits[1] ? 1 : 2);
    ASSERT_EQ(index, expected.range(0, 3)) << "draw " << i;
    ++picked[static_cast<std::size_t>(index)];
  }
  // An even spread would give about 100 of the 300 to each clip; 60 leaves room for chance. The
  // seed is fixed, so the result is the same on every run.
  for (int n : picked) EXPECT_GT(n, 60);
}

TEST(AudioController, HitWithoutClipsDoesNothing) {
  SoundScene s;
  s.audio.hits.clear();
  // With no clips there is no valid index to draw, so the request has to end before choosing one.
  s.audio.play_hit();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 0, 0}));
}

TEST(PlaySound, PlaysItsClipOnChannelTwoOrThree) {
  SoundScene s;
  GameObject& holder = s.w.make("Jump_Sound");
  PlaySound& fx = holder.add_component<PlaySound>();
  PlaySound& fx2 = holder.add_component<PlaySound>();
  fx.clip = s.jump;
  fx2.clip = s.click;
  // Sends this one to channel 3; `fx` keeps the default and plays on channel 2.
  fx2.fx_2 = true;
  s.w.run_frames(1);
  fx.play();
  fx2.play();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 1, 1}));
  EXPECT_EQ(s.sources[1]->last_clip(), s.jump);
  EXPECT_EQ(s.sources[2]->last_clip(), s.click);

  s.set_sound(false);
  fx.play();
  fx2.play();
  EXPECT_EQ(s.counts(), (std::array<int, 3>{0, 1, 1}));

  // Sound is still off, so the true result means the method was found and called, not that
  // something was heard.
  EXPECT_TRUE(holder.get_component<PlaySound>()->call_method("play")) << "callable by name";
}

TEST(PlaySound, WithoutAControllerStaysSilent) {
  TestWorld w;
  GameObject& holder = w.make("Unlock_Sound");
  PlaySound& fx = holder.add_component<PlaySound>();
  fx.clip = synthesize_sound("unlock");
  w.run_frames(1);
  // Makes sure no controller is left over from another test, as play() would then have somewhere
  // to send the clip.
  ASSERT_FALSE(AudioController::instance);
  fx.play();
  EXPECT_TRUE(w.log_lines().empty());
}
