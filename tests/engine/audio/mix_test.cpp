// The game's own mix (limiter, buses, ducking, crossfades), the music it plays, and what a
// headless run leaves unmade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/audio/music_synth.h"
#include "engine/audio/sound_synth.h"
#include "test_world.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;
const float kMinusOneDb = std::pow(10.0f, -1.0f / 20.0f);

// A mono clip of a square wave at `level` of full scale.
AudioClipRef square(const char* name, float seconds, float level, float hz = 220) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(
        (std::fmod(static_cast<double>(i) * hz / kRate, 1.0) < 0.5 ? 1 : -1) * level * 32767);
  return AudioClip::from_samples(name, kRate, 1, s);
}

std::vector<std::int16_t> mix(AudioMixer& m, double seconds) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * m.rate()) * 2);
  m.mix(out.data(), static_cast<int>(out.size() / 2));
  return out;
}

float peak(const std::vector<std::int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float p = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i)
    p = std::max(p, std::abs(static_cast<float>(s[i])) / 32767.0f);
  return p;
}

double rms(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, to - from))) / 32767.0;
}

double db(double v) {
  return 20 * std::log10(std::max(v, 1e-9));
}

// Interleaved stereo: the sample index of `seconds` in.
std::size_t at(double seconds) {
  return static_cast<std::size_t>(seconds * kRate) * 2;
}

}  // namespace

TEST(AudioMixer, NeverClipsHowEverManySoundsPileUp) {
  // Full-scale squares on eight sources at once, over a theme: far more than the mix has room
  // for. The limiter keeps every sample under -1 dBFS.
  AudioMixer m(kRate, 8);
  ASSERT_TRUE(m.play_music("race", 0));
  for (int i = 0; i < 8; ++i) {
    const int source = m.create_source();
    for (int k = 0; k < 3; ++k)
      m.play(source, square("loud", 1.0f, 1.0f, 110.0f * (k + 1) + 3.0f * i), 1);
  }
  const std::vector<std::int16_t> out = mix(m, 1.5);
  EXPECT_LE(peak(out), kMinusOneDb);
  EXPECT_LE(m.stats().peak, AudioMixer::kCeiling + 1e-6f);
  EXPECT_GT(m.stats().peak_before_limiter, 4.0f) << "the sum was far over full scale";
  EXPECT_GT(peak(out, at(0.2), at(0.9)), 0.8f) << "held at the ceiling, not silenced";
}

TEST(AudioMixer, BelowTheCeilingTheLimiterChangesNothing) {
  AudioMixer m(kRate, 8);
  const int source = m.create_source();
  m.play(source, square("quiet", 0.5f, 0.5f), 1);
  const std::vector<std::int16_t> out = mix(m, 0.6);
  // Full volume: the clip's level times the effects bus, a short look-ahead later.
  EXPECT_NEAR(peak(out), 0.5f * AudioMixer::kEffectsBus, 0.002f);
  EXPECT_FLOAT_EQ(m.stats().peak_before_limiter, m.stats().peak);
  EXPECT_LT(peak(out, at(0.52)), 1e-4f) << "the clip has ended";
  EXPECT_EQ(m.voice_count(source), 0);
}

TEST(AudioMixer, BusVolumesScaleEffectsAndMusicApart) {
  struct Case {
    float effects, music;
  } cases[] = {{1, 1}, {0.5f, 1}, {1, 0.25f}, {0, 1}, {1, 0}};
  double effects_full = 0, music_full = 0;
  for (const Case& c : cases) {
    AudioMixer fx(kRate, 8), music(kRate, 8);
    fx.set_volumes(c.effects, c.music);
    music.set_volumes(c.effects, c.music);
    fx.play(fx.create_source(), square("tone", 1.0f, 0.4f), 1);
    music.play_music("menu", 0);
    const double e = rms(mix(fx, 0.8), at(0.1), at(0.8));
    const double s = rms(mix(music, 4.0), at(0.1), at(4.0));
    if (c.effects == 1 && c.music == 1) {
      effects_full = e;
      music_full = s;
    }
    EXPECT_NEAR(e, effects_full * c.effects, 1e-3) << c.effects << " " << c.music;
    EXPECT_NEAR(s, music_full * c.music, 2e-3) << c.effects << " " << c.music;
  }
  EXPECT_GT(music_full, 0.02) << "the theme is heard";
}

TEST(AudioMixer, MusicCrossfadesWithoutAGapAndDucksUnderJingles) {
  AudioMixer m(kRate, 8);
  ASSERT_TRUE(m.play_music("menu", 0));
  std::vector<std::int16_t> out = mix(m, 3.0);
  const double steady = rms(out, at(1.0), at(3.0));
  ASSERT_TRUE(m.play_music("race", 1.0f));
  EXPECT_EQ(m.music(), "race");
  out = mix(m, 3.0);
  // Through the crossfade the music never drops out: every quarter second keeps a good share of
  // the level (beats and breaks vary it, a gap would not).
  for (double t = 0; t < 1.5; t += 0.25)
    EXPECT_GT(rms(out, at(t), at(t + 0.25)), steady * 0.3) << "at " << t << " s";

  // A 1 s jingle ducks the music about 9 dB, and it comes back after.
  const double before = rms(out, at(2.0), at(3.0));
  m.duck_music(1.0f);
  out = mix(m, 2.5);
  const double ducked = rms(out, at(0.1), at(0.9));
  const double after = rms(out, at(1.6), at(2.5));
  EXPECT_LT(db(ducked), db(before) - 6);
  EXPECT_GT(db(after), db(before) - 3);

  // Silence is a theme too: it fades the music out.
  ASSERT_TRUE(m.play_music("", 0.5f));
  out = mix(m, 1.0);
  EXPECT_LT(peak(out, at(0.6)), 1e-4f);
  EXPECT_FALSE(m.play_music("polka", 0)) << "an unknown theme";
  EXPECT_FALSE(m.play_music("win", 0)) << "a stinger is not a theme";
  EXPECT_EQ(m.music(), "");
}

TEST(AudioMixer, StingersPlayOnceOverTheMusicWhichGivesWay) {
  AudioMixer m(kRate, 8);
  m.play_music("race", 0);
  std::vector<std::int16_t> out = mix(m, 2.0);
  const double theme = rms(out, at(1.0), at(2.0));
  ASSERT_TRUE(m.play_stinger("win"));
  EXPECT_TRUE(m.stinger_playing());
  EXPECT_EQ(m.last_stinger(), "win");
  out = mix(m, 8.0);
  EXPECT_FALSE(m.stinger_playing()) << "a stinger plays once";
  EXPECT_GT(rms(out, at(0.0), at(2.0)), 0.01) << "it is heard";
  EXPECT_GT(db(rms(out, at(7.0), at(8.0))), db(theme) - 3) << "the theme is back";
  EXPECT_FALSE(m.play_stinger("menu")) << "a theme is not a stinger";
}

TEST(AudioMixer, ScreensAndStingersWhileNothingPullsTheMixHoldAFewTracks) {
  // A page whose sound has not started yet (or a stalled card) pulls nothing: no fade moves on,
  // yet the game changes screens and plays its countdowns for as long as it runs.
  AudioMixer m(kRate, 8);
  const char* themes[] = {"menu", "race", "final"};
  const char* stingers[] = {"count", "go", "qualified", "win", "lose"};
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(m.play_music(themes[i % 3], 1.0f));
    ASSERT_TRUE(m.play_stinger(stingers[i % 5]));
  }
  EXPECT_LE(m.tracks(), 4u) << "a theme and a stinger, each with the one it cuts short";
  // Pulled again, the newest theme and stinger play as asked.
  std::vector<std::int16_t> out = mix(m, 3.0);
  EXPECT_EQ(m.music(), "final");
  EXPECT_EQ(m.last_stinger(), "lose");
  EXPECT_GT(rms(out, at(2.0), at(3.0)), 0.01) << "the theme is heard";
  EXPECT_LT(peak(out), kMinusOneDb);
}

TEST(MusicSynth, ThemesLastAMinuteAndLoopWithoutAGapOrAClick) {
  for (const std::string& name : music_theme_names()) {
    auto a = make_music(name, kRate);
    auto b = make_music(name, kRate);
    ASSERT_TRUE(a && b) << name;
    ASSERT_TRUE(a->loops()) << name;
    const std::int64_t pass = a->length();
    EXPECT_GE(pass, 60 * kRate) << name << ": a minute before it repeats";
    // One pass and two seconds into the next, rendered in blocks of odd sizes.
    const std::int64_t total = pass + 2 * kRate;
    std::vector<float> left(static_cast<std::size_t>(total) * 2), right(left.size());
    for (std::int64_t i = 0; i < total;) {
      const int n = static_cast<int>(std::min<std::int64_t>(total - i, 997));
      a->render(left.data() + i * 2, n);
      i += n;
    }
    for (std::int64_t i = 0; i < total;) {
      const int n = static_cast<int>(std::min<std::int64_t>(total - i, 4096));
      b->render(right.data() + i * 2, n);
      i += n;
    }
    EXPECT_EQ(left, right) << name << ": the same notes whatever the block size";
    float top = 0, step = 0, join_step = 0;
    for (std::size_t i = 2; i < left.size(); ++i) {
      top = std::max(top, std::abs(left[i]));
      const float d = std::abs(left[i] - left[i - 2]);
      const auto frame = static_cast<std::int64_t>(i / 2);
      if (frame < pass) step = std::max(step, d);
      if (std::abs(frame - pass) < 64) join_step = std::max(join_step, d);
    }
    EXPECT_LT(top, 1.0f) << name << ": the stream itself never clips";
    EXPECT_LE(join_step, step) << name << ": the loop's join is no sharper than the song itself";
    // No gap: the music goes on right across the join.
    double around = 0;
    for (std::int64_t f = pass - kRate / 4; f < pass + kRate / 4; ++f)
      around += static_cast<double>(left[static_cast<std::size_t>(2 * f)]) *
                left[static_cast<std::size_t>(2 * f)];
    EXPECT_GT(std::sqrt(around / (kRate / 2)), 0.02) << name;
  }
  EXPECT_FALSE(make_music("polka", kRate));
}

TEST(MusicSynth, StingersAreShortAndRingOut) {
  for (const std::string& name : music_stinger_names()) {
    auto s = make_music(name, kRate);
    ASSERT_TRUE(s) << name;
    EXPECT_FALSE(s->loops()) << name;
    const std::int64_t total = s->length() + s->tail();
    EXPECT_GT(total, kRate / 10) << name;
    EXPECT_LT(total, 6 * kRate) << name;
    std::vector<float> out(static_cast<std::size_t>(total) * 2);
    s->render(out.data(), static_cast<int>(total));
    float top = 0, end = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      top = std::max(top, std::abs(out[i]));
      if (i + 2 * 441 >= out.size()) end = std::max(end, std::abs(out[i]));
    }
    EXPECT_GT(top, 0.2f) << name;
    EXPECT_LT(top, 1.0f) << name;
    EXPECT_LT(end, 0.01f) << name << ": it has rung out by its end";
  }
}

TEST(HeadlessAudio, ARunThatRendersNothingMakesNoSound) {
  // Process-fresh (each test runs in a process of its own): no effect has been made yet.
  for (const std::string& name : synthesized_sound_names())
    EXPECT_FALSE(synthesize_sound(name)->made()) << name;
  TestWorld w;
  ASSERT_TRUE(audio_device().headless());
  AudioSource& source = w.make("Speaker").add_component<AudioSource>();
  w.run_frames(1);
  AudioClipRef win = synthesize_sound("win");
  EXPECT_NEAR(win->length(), 1.1f, 1e-3f) << "its length is known unmade";
  EXPECT_TRUE(source.play_one_shot(win));
  EXPECT_TRUE(source.is_playing());
  audio_device().play_music("menu", 0, w.scene.time().time_precise());
  w.run_seconds(0.5f);
  EXPECT_FALSE(win->made()) << "a headless run that renders nothing makes nothing";
  EXPECT_EQ(audio_device().backend().mixer().stats().rendered, 0);
  w.run_seconds(0.7f);
  EXPECT_FALSE(source.is_playing()) << "it still lasted its length";

  // A capture renders what plays, and so makes it.
  struct Restore {
    ~Restore() { audio_device().use_headless(); }
  } restore;
  HeadlessAudioBackend* capture = audio_device().start_capture(true);
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(audio_device().music(), "menu") << "the music asked for carries over";
  EXPECT_TRUE(source.play_one_shot(win));
  EXPECT_TRUE(win->made());
  w.run_seconds(1.0f);
  capture->catch_up(w.scene.time().time_precise());
  EXPECT_NEAR(static_cast<double>(capture->captured().size()), 2.0 * kRate, 2.0 * kRate * 0.05);
  EXPECT_GT(peak(capture->captured()), 0.3f) << "the jingle is in the capture";
  EXPECT_FALSE(synthesize_sound("jump")->made()) << "what never played is still unmade";
}
