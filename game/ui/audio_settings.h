#pragma once
// The music and effects volumes of the options panel, kept in the key-value store beside the
// profile under a key of their own (the profile record keeps exactly its own members).

#include <string>

#include "engine/storage/key_value_store.h"

namespace game {

/// The two volume sliders' values, in percent.
struct AudioSettings {
  /// The store key the volumes live under.
  static constexpr const char* kKey = "audio_settings";
  /// The volumes of a new player.
  static constexpr int kDefaultMusic = 80;
  static constexpr int kDefaultEffects = 100;

  /// Music volume, 0 to 100.
  int music_volume = kDefaultMusic;
  /// Effects volume, 0 to 100.
  int effects_volume = kDefaultEffects;

  /// Reads the volumes from `store`. Missing, they are the defaults (nothing is written); a
  /// damaged one (not a whole number from 0 to 100, or a value that is not a JSON object) is
  /// mended to its default and named in one log warning; a store that cannot be read gives the
  /// defaults with one error line.
  static AudioSettings load(engine::KeyValueStore& store);
  /// The stored form: {"music_volume":80,"effects_volume":100}.
  std::string to_json() const;
  /// Writes the volumes to `store`; false (logged once until a save works again) when the store
  /// refuses.
  bool save(engine::KeyValueStore& store) const;

  bool operator==(const AudioSettings&) const = default;
};

}  // namespace game
