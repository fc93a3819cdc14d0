// The music and effects volumes: stored beside the profile under their own key, mended when
// damaged, and applied to the mix (the sound option still mutes everything).

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/audio_settings.h"
#include "test_world.h"

using game::AudioController;
using game::AudioSettings;
using game::DataManager;

// The two volumes are mended independently: music falls back to 80 and effects to 100, while a
// good neighbour keeps its stored value. Both ends of the range are valid, so a stored 0 stays 0
// and is not taken for a missing value.
TEST(AudioSettings, StoredVolumesAreReadAndDamagedOnesMendedToTheirDefaults) {
  struct Case {
    const char* label;
    const char* stored;  // null: no key
    int music, effects;
    // Matched as a part of the logged text, so a row may quote just the piece that matters.
    const char* warning;  // expected in the log ("" for none)
  } cases[] = {
      {"absent", nullptr, 80, 100, ""},
      {"stored", R"({"music_volume":30,"effects_volume":0})", 30, 0, ""},
      {"full", R"({"music_volume":100,"effects_volume":100,"extra":1})", 100, 100, ""},
      {"not json", "loud please", 80, 100, "are not a JSON object"},
      {"array", "[30,60]", 80, 100, "are not a JSON object"},
      {"too loud", R"({"music_volume":150,"effects_volume":60})", 80, 60,
       "music_volume is not a whole number from 0 to 100 (took the default)"},
      {"negative", R"({"music_volume":40,"effects_volume":-5})", 40, 100,
       "effects_volume is not a whole number from 0 to 100"},
      {"text", R"({"music_volume":"loud","effects_volume":40})", 80, 40,
       "music_volume is not a whole number"},
      {"missing", R"({"music_volume":20})", 20, 100,
       "effects_volume is missing (took the default)"},
  };
  for (const Case& c : cases) {
    engine::MemoryStore store;
    if (c.stored) store.set(AudioSettings::kKey, c.stored);
    // The row's own set is already counted here, so any difference later comes from load.
    const std::size_t writes = store.set_count();
    engine::LogCapture log;
    const AudioSettings s = AudioSettings::load(store);
    EXPECT_EQ(s.music_volume, c.music) << c.label;
    EXPECT_EQ(s.effects_volume, c.effects) << c.label;
    if (*c.warning) {
      EXPECT_TRUE(log.contains(c.warning)) << c.label;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.label;
    }
    EXPECT_EQ(store.set_count(), writes) << c.label << ": reading writes nothing";
    if (c.stored) {
      // Mending happens only in the returned settings; the damaged text stays in the store as it
      // was.
      EXPECT_EQ(store.get(AudioSettings::kKey, ""), c.stored) << c.label << ": kept";
    }
  }
}

TEST(AudioSettings, SavingWritesItsOwnKeyAndLeavesTheProfileAlone) {
  TestWorld w;
  const std::string profile = w.store.get(DataManager::kUserDataKey, "");
  AudioSettings s;
  // Both values differ from the defaults of 80 and 100, so the load further down cannot pass by
  // falling back to them.
  s.music_volume = 35;
  s.effects_volume = 70;
  ASSERT_TRUE(s.save(w.store));
  EXPECT_EQ(w.store.get(AudioSettings::kKey, ""), R"({"music_volume":35,"effects_volume":70})");
  EXPECT_EQ(w.store.get(DataManager::kUserDataKey, ""), profile)
      << "the profile record keeps exactly its own members";
  EXPECT_EQ(AudioSettings::load(w.store), s);

  // A store that refuses is said once, however many saves fail, and once when it works again.
  w.store.fail_writes = true;
  // Starts after the good save and before the first refused one, so exactly one line is expected
  // from the two failures.
  engine::LogCapture log;
  EXPECT_FALSE(s.save(w.store));
  EXPECT_FALSE(s.save(w.store));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("the sound volumes cannot be saved in memory"), std::string::npos);
  w.store.fail_writes = false;
  EXPECT_TRUE(s.save(w.store));
  EXPECT_TRUE(log.contains("the sound volumes are saved again in memory"));
}

TEST(AudioController, AppliesTheStoredVolumesAndTheSoundOption) {
  TestWorld w;
  // Stored before the component is added, so the volumes are there whenever it reads them.
  w.store.set(AudioSettings::kKey, R"({"music_volume":30,"effects_volume":60})");
  AudioController& audio = w.make("Audio").add_component<AudioController>();
  w.run_frames(1);
  engine::AudioDevice& device = engine::audio_device();
  EXPECT_EQ(audio.volumes().music_volume, 30);
  // Settings are whole percents and the device takes fractions, so 30 becomes 0.3.
  EXPECT_FLOAT_EQ(device.music_volume(), 0.3f);
  EXPECT_FLOAT_EQ(device.effects_volume(), 0.6f);

  // No frame is run before the checks, so the device must follow at once. The 120 is cut to 100
  // before it is applied.
  audio.set_volumes(55, 120);
  EXPECT_FLOAT_EQ(device.music_volume(), 0.55f);
  EXPECT_FLOAT_EQ(device.effects_volume(), 1.0f) << "clamped to 100 %";
  EXPECT_EQ(w.store.get(AudioSettings::kKey, ""), R"({"music_volume":30,"effects_volume":60})")
      << "nothing is stored until asked";
  // Changing and storing are separate steps. The text written holds the clamped 100, not the 120
  // that was asked for.
  audio.save_volumes();
  EXPECT_EQ(w.store.get(AudioSettings::kKey, ""), R"({"music_volume":55,"effects_volume":100})");

  // The sound option mutes the music too; the effects' volume stays (they simply do not start).
  DataManager::instance().set_sound_vibration(false, false);
  // A frame is run after each change of the option before the device is checked.
  w.run_frames(1);
  EXPECT_FLOAT_EQ(device.music_volume(), 0.0f);
  EXPECT_FLOAT_EQ(device.effects_volume(), 1.0f);
  DataManager::instance().set_sound_vibration(true, false);
  w.run_frames(1);
  // The music returns to 55 % because muting touched only the device; the chosen volume was kept
  // in the controller.
  EXPECT_FLOAT_EQ(device.music_volume(), 0.55f);
  // Setting the sound option goes through the profile, and even then no volume may end up in its
  // record.
  EXPECT_EQ(w.store.get(DataManager::kUserDataKey, "").find("volume"), std::string::npos);
}
