/*
 * Turns one JSON record in the key-value store into two volumes and back. Loading falls back in
 * steps: a failed read or text that is not an object gives both defaults, while a bad member costs
 * only itself. Nothing mended is written back, so the stored text stays as it was until the next
 * save. Saves share one flag across all instances, which keeps a store that goes on refusing from
 * filling the log.
 */
#include "game/ui/audio_settings.h"

#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/json.h"

namespace game {

namespace {

bool save_failing = false;  // said once per run of failed saves, as the profile does

}  // namespace

AudioSettings AudioSettings::load(engine::KeyValueStore& store) {
  AudioSettings s;
  std::string stored;
  try {
    if (!store.has(kKey)) return s;
    stored = store.get(kKey, "");
  } catch (const engine::StorageError& e) {
    engine::log().error(std::string("the sound volumes cannot be read (") + e.what() +
                        "); using the defaults");
    return s;
  }
  std::vector<std::string> repairs;
  // What the mending changed in the syntax is collected but not logged; only members that fall
  // back below are reported.
  const std::string mended = engine::mend_json_text(stored, repairs);
  const std::optional<engine::Json> j = engine::parse_json(mended);
  if (!j || !j->is_object()) {
    engine::log().warning("the sound volumes in " + store.location() +
                          " are not a JSON object; using the defaults");
    return s;
  }
  std::string repaired;
  // Each member is judged alone: {"music_volume":130,"effects_volume":40} gives 80 and 40, with a
  // warning that names only music_volume.
  auto member = [&](const char* name, int& field, int fallback) {
    int v = 0;
    if (engine::read_member(*j, name, v) && v >= 0 && v <= 100) {
      field = v;
      return;
    }
    field = fallback;
    repaired += std::string(repaired.empty() ? "" : "; ") + name +
                (j->contains(name) ? " is not a whole number from 0 to 100" : " is missing") +
                " (took the default)";
  };
  member("music_volume", s.music_volume, kDefaultMusic);
  member("effects_volume", s.effects_volume, kDefaultEffects);
  if (!repaired.empty())
    engine::log().warning("the sound volumes in " + store.location() +
                          " were repaired: " + repaired);
  return s;
}

std::string AudioSettings::to_json() const {
  engine::Json j = engine::Json::object();
  j["music_volume"] = music_volume;
  j["effects_volume"] = effects_volume;
  return engine::to_json_string(j);
}

bool AudioSettings::save(engine::KeyValueStore& store) const {
  if (store.set(kKey, to_json())) {
    // The flag still holds the outcome of the previous save here, so it must be read before it is
    // cleared, or the recovery would go unlogged.
    if (save_failing)
      engine::log().info("the sound volumes are saved again in " + store.location());
    save_failing = false;
    return true;
  }
  if (!save_failing) {
    const std::string why = store.write_error();
    engine::log().error("the sound volumes cannot be saved in " + store.location() +
                        (why.empty() ? "" : " (" + why + ")") +
                        "; they are tried again at the next change");
  }
  save_failing = true;
  return false;
}

}  // namespace game
