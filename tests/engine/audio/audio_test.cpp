/*
 * Tests WAV reading and writing, playback through audio sources, the choice between the headless
 * backend and SDL2_mixer, and the synthesised sounds. Clips are built in memory, either byte by
 * byte through Wav or from constant samples, so no asset files are needed. Playback tests run a
 * TestWorld, whose frames move headless voices forward, and share the process-wide audio_device().
 * A test that opens the mixer has to hand the device back headless, because other tests count on
 * finding it so.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_synth.h"
#include "engine/core/random.h"
#include "test_world.h"

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, as WAV requires: 1600 (0x640) becomes 40 06 00 00 in hex.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Reads exactly four characters and writes no terminator, so a shorter name needs its padding
// spelled out, as in "fmt ".
void tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A WAV image with one format chunk and `data_bytes` of silence; fields can be bent per case.
struct Wav {
  std::uint16_t format = 1, channels = 1, bits = 16;
  std::uint32_t rate = 8000;
  int block_align = -1;  // -1: the right value
  std::uint32_t data_bytes = 1600;
  std::uint32_t declared_data = 0;  // 0: the real size
  bool extra_chunk = false;
  Bytes build() const {
    Bytes b;
    tag(b, "RIFF");
    // The overall RIFF size stays 0 even in images that must load, so these tests hold the reader
    // to not depending on it.
    put32(b, 0);
    tag(b, "WAVE");
    if (extra_chunk) {  // an odd-sized chunk before the format: tests the padding rule
      tag(b, "LIST");
      // Three bytes are declared but four follow. Chunks start on even offsets, so the last zero
      // is uncounted padding that the reader must skip to find the format chunk.
      put32(b, 3);
      for (std::uint8_t v : {1, 2, 3, 0}) b.push_back(v);
    }
    tag(b, "fmt ");
    put32(b, 16);
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    // One frame in bytes: 16-bit stereo gives 2 * 16 / 8 = 4. A block_align of zero or more is
    // written as it stands, even when it contradicts the other fields.
    put16(b, static_cast<std::uint16_t>(block_align >= 0 ? block_align : channels * bits / 8));
    put16(b, bits);
    tag(b, "data");
    put32(b, declared_data ? declared_data : data_bytes);
    b.resize(b.size() + data_bytes, 0);
    return b;
  }
};

// The process id keeps parallel runs apart, and clearing first removes what a run with the same id
// left behind. Callers delete the directory themselves at the end.
std::filesystem::path temp_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("rr_audio_test_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Every sample is 100, since only length and identity matter here. The sample count is seconds
// times rate, cut to a whole number: 0.25 s at 8000 gives 2000.
AudioClipRef tone(const char* name, float seconds, int rate = 8000) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate), 100);
  return AudioClip::from_samples(name, rate, 1, samples);
}

}  // namespace

// The expected length is the data size over the bytes per second. The default case has 1600 /
// (8000 * 1 * 2) = 0.1 s, and the stereo case doubles both sides and stays at 0.1 s.
TEST(AudioClip, ReadsTheFormatsItSupports) {
  struct Case {
    Wav wav;
    float length;
  } cases[] = {
      {{}, 0.1f},                                             // 16-bit mono
      {{.channels = 2, .data_bytes = 3200}, 0.1f},            // 16-bit stereo
      {{.bits = 8, .data_bytes = 400}, 0.05f},                // 8-bit
      {{.format = 3, .bits = 32, .data_bytes = 3200}, 0.1f},  // float
      {{.rate = 44100, .data_bytes = 88200}, 1.0f},           // CD rate
      {{.extra_chunk = true}, 0.1f},                          // a padded chunk before the format
  };
  for (const auto& c : cases) {
    LogCapture log;
    AudioClipRef clip = AudioClip::from_memory("case", c.wav.build());
    ASSERT_TRUE(clip) << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_NEAR(clip->length(), c.length, 1e-6f);
    EXPECT_EQ(clip->channels(), c.wav.channels);
    EXPECT_EQ(clip->bits_per_sample(), c.wav.bits);
  }
}

// Each refusal must yield an empty clip and exactly one log line that names the clip and the
// reason. The format is reported in decimal, so 0x55 reads as 85. In the "frame" case, 1601 bytes
// in frames of 2 leave one byte over.
TEST(AudioClip, DamagedDataIsRefusedWithOneClearLine) {
  Bytes cut = Wav{}.build();
  // The header still declares 1600 bytes of sound, but only 1590 are left.
  cut.resize(cut.size() - 10);
  struct Case {
    const char* label;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "not a WAV file"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
      {"ogg", Wav{.format = 0x55}.build(), "unsupported sample format 85"},
      {"bits", Wav{.bits = 12}.build(), "unsupported sample size of 12 bits"},
      {"double", Wav{.format = 3, .bits = 64, .data_bytes = 6400}.build(),
       "unsupported sample size of 64 bits"},
      {"channels", Wav{.channels = 0}.build(), "unsupported channel count 0"},
      {"rate", Wav{.rate = 0}.build(), "unsupported sample rate 0"},
      {"align", Wav{.block_align = 7}.build(), "its block size does not match"},
      {"cut", cut, "its sound data is cut short"},
      {"frame", Wav{.data_bytes = 1601}.build(), "its sound data ends inside a frame"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::from_memory(c.label, c.bytes)) << c.label;
    ASSERT_EQ(log.lines().size(), 1u) << c.label;
    EXPECT_NE(log.lines()[0].find(std::string("Cannot load sound '") + c.label + "': " + c.message),
              std::string::npos)
        << log.lines()[0];
  }
}

TEST(AudioClip, FilesRoundTripAndMissingFilesNameThePath) {
  const auto dir = temp_dir("files");
  AudioClipRef clip = tone("beep", 0.25f);
  ASSERT_TRUE(clip->save(dir / "beep.wav"));
  AudioClipRef back = AudioClip::load(dir / "beep.wav");
  ASSERT_TRUE(back);
  // The clip is called by the file name without directory or extension, while the failures below
  // quote the whole path.
  EXPECT_EQ(back->name(), "beep");
  EXPECT_EQ(back->wav_bytes(), clip->wav_bytes());
  EXPECT_FLOAT_EQ(back->length(), 0.25f);

  LogCapture log;
  EXPECT_FALSE(AudioClip::load(dir / "missing.wav"));
  EXPECT_TRUE(
      log.contains("Cannot load sound '" + (dir / "missing.wav").string() + "': no such file"));
  // The temporary stream closes at the end of this statement, so the text is on disk before load()
  // reads it.
  std::ofstream(dir / "junk.wav") << "not a sound";
  EXPECT_FALSE(AudioClip::load(dir / "junk.wav"));
  EXPECT_TRUE(
      log.contains("Cannot load sound '" + (dir / "junk.wav").string() + "': not a WAV file"));
  EXPECT_TRUE(std::filesystem::exists(dir / "junk.wav")) << "a bad file is left as it is";
  std::filesystem::remove_all(dir);
}

// Time here is the world's, not the wall clock's. After 0.2 s the 0.1 s clip is over, and after
// 0.55 s in all the 0.5 s clip is too.
TEST(AudioSource, HeadlessOneShotsPlayForTheirLengthAndOverlap) {
  TestWorld w;
  ASSERT_TRUE(audio_device().headless());
  GameObject& go = w.make("Speaker");
  AudioSource& source = go.add_component<AudioSource>();
  w.run_frames(1);
  AudioClipRef shortc = tone("short", 0.1f), longc = tone("long", 0.5f);

  EXPECT_FALSE(source.is_playing());
  EXPECT_TRUE(source.play_one_shot(longc));
  EXPECT_TRUE(source.play_one_shot(shortc));  // same frame: both sound
  EXPECT_EQ(source.voice_count(), 2);
  w.run_seconds(0.2f);
  EXPECT_EQ(source.voice_count(), 1) << "the short clip ended, the long one goes on";
  EXPECT_TRUE(source.is_playing());
  w.run_seconds(0.35f);
  EXPECT_FALSE(source.is_playing());
  // The count is of sounds started and does not drop when they end. The last clip is the last one
  // started, although it finished first.
  EXPECT_EQ(source.play_count(), 2);
  EXPECT_EQ(source.last_clip(), shortc);
}

TEST(AudioSource, InactiveSourcesAreSilentAndStopped) {
  TestWorld w;
  GameObject& go = w.make("Speaker");
  AudioSource& source = go.add_component<AudioSource>();
  AudioSource& other = go.add_component<AudioSource>();
  w.run_frames(1);
  AudioClipRef clip = tone("clip", 1.0f);

  other.play_one_shot(clip);
  source.play_one_shot(clip);
  source.set_enabled(false);
  EXPECT_FALSE(source.is_playing());
  EXPECT_FALSE(source.play_one_shot(clip));
  EXPECT_TRUE(other.is_playing()) << "sources have voices of their own";
  source.set_enabled(true);
  EXPECT_FALSE(source.is_playing()) << "disabling stopped the sound";

  // Deactivating the object also stops a source that was enabled all along, and its sound does not
  // resume on reactivation, even with no frame run in between.
  go.set_active(false);
  go.set_active(true);
  EXPECT_FALSE(other.is_playing());

  source.play_one_shot(clip);
  source.stop();
  EXPECT_FALSE(source.is_playing());

  EXPECT_FALSE(source.play_one_shot(nullptr));
  EXPECT_TRUE(w.logged("Audio source on 'Speaker': no clip to play"));

  source.mute = true;
  EXPECT_TRUE(source.play_one_shot(clip));
  EXPECT_TRUE(source.is_playing()) << "a muted source still plays, unheard";
}

// SDL's dummy driver opens but plays to nobody, so open() turns it down unless allow_dummy_driver
// is set. The single log line must name the environment setting that caused the fallback.
TEST(AudioDevice, DummyDriverFallsBackToHeadlessWithOneLine) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  LogCapture log;
  // A device of its own leaves the shared audio_device() untouched.
  AudioDevice device;
  EXPECT_FALSE(device.open());
  EXPECT_TRUE(device.headless());
  EXPECT_EQ(device.backend_name(), "headless");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("SDL_AUDIODRIVER=dummy"), std::string::npos);
}

TEST(AudioDevice, MixerBackendGroupsChannelsPerSource) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestWorld w;
  GameObject& go = w.make("Speaker");
  AudioSource& a = go.add_component<AudioSource>();
  AudioSource& b = go.add_component<AudioSource>();
  w.run_frames(1);  // the sources get headless voices first
  // Two seconds is far longer than the checks below take, so no voice should end by itself between
  // them.
  AudioClipRef clip = tone("mixer", 2.0f, 22050);

  // Puts the shared device back on every way out, including the early return of GTEST_SKIP. Being
  // declared after the world, it runs before the world is destroyed, while the sources still
  // exist.
  struct Restore {
    ~Restore() { audio_device().use_headless(); }
  } restore;
  if (!audio_device().open({.voices_per_source = 2, .allow_dummy_driver = true}))
    GTEST_SKIP() << "SDL cannot open even its dummy audio driver here";
  EXPECT_EQ(audio_device().backend_name(), "SDL2_mixer");

  // Sources made before the switch move to the mixer by themselves.
  EXPECT_TRUE(a.play_one_shot(clip));
  EXPECT_TRUE(a.play_one_shot(clip));
  EXPECT_EQ(a.voice_count(), 2) << "one-shots on one source overlap";
  // Both of the source's two voices are taken, so a third sound is still accepted but replaces one
  // instead of raising the count.
  EXPECT_TRUE(a.play_one_shot(clip));
  EXPECT_EQ(a.voice_count(), 2) << "with every voice busy, the oldest gives way";
  EXPECT_FALSE(b.is_playing()) << "the other source's channels are its own";
  EXPECT_TRUE(b.play_one_shot(clip));
  a.stop();
  EXPECT_FALSE(a.is_playing());
  EXPECT_TRUE(b.is_playing());

  audio_device().use_headless();
  EXPECT_FALSE(b.is_playing()) << "voices of a closed backend are gone";
  EXPECT_TRUE(b.play_one_shot(clip));
  EXPECT_TRUE(b.is_playing());
}

TEST(AudioDevice, ACardAskedForOpensWithTheFirstSoundOrInTheBackground) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // A trial open, undone at once, separates machines where SDL cannot open the driver at all from
  // real failures of the delayed opening below.
  const bool can_open = audio_device().open({.allow_dummy_driver = true});
  audio_device().use_headless();
  if (!can_open) GTEST_SKIP() << "SDL cannot open even its dummy audio driver here";
  struct Case {
    const char* label;
    bool background;  // opened in the background before the sound, or by the sound itself
  };
  for (const Case c : {Case{"by the first sound", false}, Case{"in the background", true}}) {
    TestWorld w;
    AudioSource& source = w.make("Speaker").add_component<AudioSource>();
    w.run_frames(1);
    // Runs at the end of each round, so the second case also starts headless, as the check after
    // open_later() needs.
    struct Restore {
      ~Restore() { audio_device().use_headless(); }
    } restore;
    audio_device().open_later({.voices_per_source = 2, .allow_dummy_driver = true});
    EXPECT_TRUE(audio_device().headless()) << c.label << ": nothing opens before it is needed";
    if (c.background) {
      audio_device().open_in_background();
      // Waits at most 400 times 5 ms, about two seconds, and calls poll() each round until the
      // device is no longer headless. Running out of time is not a failure here; the checks below
      // decide.
      for (int i = 0; i < 400 && audio_device().headless(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        audio_device().poll();
      }
    }
    EXPECT_TRUE(source.play_one_shot(tone("first", 1.0f, 22050))) << c.label;
    EXPECT_EQ(audio_device().backend_name(), "SDL2_mixer") << c.label;
    EXPECT_TRUE(source.is_playing()) << c.label << ": the first sound plays on the card";
  }

  // Asked for, never needed: closing never opens it.
  audio_device().open_later({.allow_dummy_driver = true});
  // This also withdraws the pending request. If it survived, the sound played below would open the
  // card and the last check would fail.
  audio_device().use_headless();
  TestWorld w;
  AudioSource& source = w.make("Speaker").add_component<AudioSource>();
  w.run_frames(1);
  EXPECT_TRUE(source.play_one_shot(tone("later", 0.5f)));
  EXPECT_TRUE(audio_device().headless());
}

TEST(SoundSynth, EverySoundIsShortDeterministicAndLeavesTheGameRandomAlone) {
  // The first draw after seeding is noted, then the same seed is set again. If synthesis drew from
  // the shared generator, the draw after the loop would no longer match.
  engine::random().set_seed(7);
  const int expected_draw = engine::random().range(0, 1000000);
  engine::random().set_seed(7);
  for (const std::string& name : synthesized_sound_names()) {
    AudioClipRef clip = synthesize_sound(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_GT(clip->length(), 0.03f) << name;
    EXPECT_LT(clip->length(), 1.5f) << name;
    EXPECT_EQ(clip->sample_rate(), 44100);
    EXPECT_EQ(synthesize_sound(name)->wav_bytes(), clip->wav_bytes()) << name;
  }
  EXPECT_EQ(engine::random().range(0, 1000000), expected_draw);
  EXPECT_NE(synthesize_sound("hit_1")->wav_bytes(), synthesize_sound("hit_2")->wav_bytes());

  LogCapture log;
  EXPECT_FALSE(synthesize_sound("trumpet"));
  EXPECT_TRUE(log.contains("No synthesised sound called 'trumpet'"));
}

TEST(SoundSynth, SoundsMadeInTheBackgroundAreTheOnesEveryThreadGets) {
  prepare_synthesized_sounds();
  prepare_synthesized_sounds();  // a second start changes nothing
  const std::vector<std::string>& names = synthesized_sound_names();
  // Sized before any thread starts and never resized, so the references handed out stay valid.
  // Each thread fills only its own map and needs no lock.
  std::vector<std::map<std::string, AudioClipRef>> got(4);
  std::vector<std::thread> askers;
  for (std::size_t t = 0; t < got.size(); ++t)
    askers.emplace_back([&names, &out = got[t], t] {
      // Each starts elsewhere in the list, some while the sounds are still being made.
      for (std::size_t i = 0; i < names.size(); ++i) {
        // Thread 2 begins at index 6, wrapped to the list's size, and the wrap still brings each
        // thread to every name once.
        const std::string& name = names[(i + t * 3) % names.size()];
        out[name] = synthesize_sound(name);
      }
    });
  for (std::thread& t : askers) t.join();
  for (const std::string& name : names) {
    const AudioClipRef& clip = got[0][name];
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->frames(), 0) << name;
    // Compares the references, not the bytes: all threads must hold the same clip. at() throws if
    // a thread missed a name.
    for (const auto& one : got) EXPECT_EQ(one.at(name), clip) << name << ": made once, shared";
  }
}

TEST(SoundSynth, WritesLoadableFiles) {
  const auto dir = temp_dir("synth");
  // Only the parent directory exists at this point, so the writer has to create "sounds" itself.
  const int n = write_synthesized_sounds(dir / "sounds");
  EXPECT_EQ(n, static_cast<int>(synthesized_sound_names().size()));
  for (const std::string& name : synthesized_sound_names()) {
    AudioClipRef clip = AudioClip::load(dir / "sounds" / (name + ".wav"));
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->wav_bytes(), synthesize_sound(name)->wav_bytes());
  }
  std::filesystem::remove_all(dir);
}
