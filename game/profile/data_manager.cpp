#include "game/profile/data_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/storage/json.h"
#include "engine/storage/storage.h"
#include "game/profile/coins_controller.h"

namespace game {

namespace {

using UserData = DataManager::UserData;

engine::Json to_json(const UserData& d) {
  engine::Json j = engine::Json::object();
  j["tuto_done"] = d.tuto_done;
  j["name"] = d.name;
  j["coins_count"] = d.coins_count;
  j["crowns_count"] = d.crowns_count;
  j["current_level"] = d.current_level;
  j["current_skin"] = d.current_skin;
  j["skin_unlocked"] = d.skin_unlocked;
  j["sound_on"] = d.sound_on;
  j["vibration_on"] = d.vibration_on;
  return j;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

// Reads a stored record leniently, so a damaged or hand-edited one never crashes the game or
// loses what it still holds: a member that is missing or of the wrong type takes its default,
// extra members are ignored, the skin list is padded or cut to the game's skins, negative counts
// read as 0, a worn skin that is not an owned one is replaced by the first owned. `repairs` names
// each such fix for the log; `reset` lists the members that lost their stored value.
UserData from_json(const engine::Json& j, std::vector<std::string>& repairs,
                   std::vector<std::string>& reset) {
  UserData d;
  auto member = [&](const char* name, auto& field, const char* kind) {
    if (!engine::read_member(j, name, field)) {
      repairs.push_back(std::string(name) +
                        (j.contains(name) ? " is not " + std::string(kind) : " is missing") +
                        " (took the default)");
      reset.push_back(name);
    }
  };
  member("tuto_done", d.tuto_done, "a boolean");
  member("name", d.name, "a string");
  // Counts only grow by play, so one stored beyond the int range is read as the largest int
  // (as adding to it saturates) rather than as the new-profile 250.
  auto count = [&](const char* name, int& field) {
    if (!engine::read_saturated(j, name, field)) {
      repairs.push_back(std::string(name) +
                        (j.contains(name) ? " is not a whole number" : " is missing") +
                        " (took the default)");
      reset.push_back(name);
      return;
    }
    // Negative counts read as 0; the value written differs from the one read only when it was
    // clamped, which the log names.
    const engine::Json& stored = j.at(name);
    if (field < 0) field = 0;
    if (stored != engine::Json(field)) {
      repairs.push_back(std::string(name) + " was " + engine::to_json_string(stored) +
                        " (read as " + std::to_string(field) + ")");
      reset.push_back(name);
    }
  };
  count("coins_count", d.coins_count);
  count("crowns_count", d.crowns_count);
  member("current_level", d.current_level, "an integer");
  member("current_skin", d.current_skin, "an integer");
  member("sound_on", d.sound_on, "a boolean");
  member("vibration_on", d.vibration_on, "a boolean");

  auto skins = j.find("skin_unlocked");
  if (skins == j.end() || !skins->is_array()) {
    repairs.push_back(std::string("skin_unlocked ") +
                      (skins == j.end() ? "is missing" : "is not an array") +
                      " (took the default)");
    reset.push_back("skin_unlocked");
  } else {
    const std::size_t n = skins->size();
    if (n != static_cast<std::size_t>(DataManager::kSkinCount))
      repairs.push_back(
          "skin_unlocked has " + std::to_string(n) + " entries (" +
          (n < static_cast<std::size_t>(DataManager::kSkinCount) ? "padded with false" : "cut") +
          " to " + std::to_string(DataManager::kSkinCount) + ")");
    int not_boolean = 0;
    for (int i = 0; i < DataManager::kSkinCount; ++i) {
      bool owned = false;  // past the stored entries: padded with false
      if (static_cast<std::size_t>(i) < n) {
        const engine::Json& e = (*skins)[static_cast<std::size_t>(i)];
        if (e.is_boolean())
          owned = e.get<bool>();
        else
          ++not_boolean;
      }
      d.skin_unlocked[static_cast<std::size_t>(i)] = owned;
    }
    if (not_boolean > 0) {
      repairs.push_back("skin_unlocked has " + std::to_string(not_boolean) +
                        " entries that are not booleans (read as false)");
      reset.push_back("skin_unlocked");
    }
  }

  // The worn skin must be one the player owns: an index out of range would show no character,
  // and a locked one would be worn for free.
  const auto owned = [&](int s) {
    return s >= 0 && s < DataManager::kSkinCount && d.skin_unlocked[static_cast<std::size_t>(s)];
  };
  if (!owned(d.current_skin)) {
    int first = 0;
    while (first < DataManager::kSkinCount && !owned(first)) ++first;
    if (first == DataManager::kSkinCount) {
      // No skin owned at all: skins never relock, so the record lost the starting ones.
      for (int s = 0; s < 4; ++s) d.skin_unlocked[static_cast<std::size_t>(s)] = true;
      first = 0;
      repairs.push_back("skin_unlocked owns no skin (the four starting skins are owned again)");
      reset.push_back("skin_unlocked");
    }
    repairs.push_back("current_skin " + std::to_string(d.current_skin) +
                      " is not an owned skin (wears skin " + std::to_string(first) + ")");
    reset.push_back("current_skin");
    d.current_skin = first;
  }
  return d;
}

// How the player is told, in the message box, which parts of the profile a mend set back.
std::string player_names(const std::vector<std::string>& members) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"tuto_done", "the tutorial"},
      {"name", "your name"},
      {"coins_count", "coins"},
      {"crowns_count", "crowns"},
      {"current_level", "the level"},
      {"current_skin", "the skin you wear"},
      {"skin_unlocked", "owned skins"},
      {"sound_on", "the sound option"},
      {"vibration_on", "the vibration option"}};
  std::string out;
  for (const auto& [member, said] : kNames)
    if (std::find(members.begin(), members.end(), member) != members.end())
      out += (out.empty() ? "" : ", ") + std::string(said);
  return out;
}

// Saturating addition: a count never goes below 0, nor wraps past the largest int.
int add_clamped(int count, int change) {
  const std::int64_t sum = static_cast<std::int64_t>(count) + change;
  if (sum < 0) return 0;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(sum);
}

}  // namespace

DataManager& DataManager::instance() {
  // Published only once loaded, so a load that throws leaves no half-made owner behind.
  if (!instance_) instance_ = std::make_unique<DataManager>(engine::storage());
  return *instance_;
}

void DataManager::reset() {
  instance_.reset();
}

DataManager::DataManager(engine::KeyValueStore& store) : store_(store) {
  load_data();
}

void DataManager::load_data() {
  load_notice_.clear();
  const std::string stored = store_.get(kUserDataKey, "empty");
  if (stored == "empty") {
    user_data = UserData{};
    save_data();
    create_locked_skins_lists();
    return;
  }
  // Text damage (bytes that are not UTF-8, a lone surrogate or a control character in the name,
  // a number no double holds) is mended first, so it costs one member at most.
  std::vector<std::string> repairs;
  std::vector<std::string> reset;
  const std::string mended = engine::mend_json_text(stored, repairs);
  std::string parse_error;
  const std::optional<engine::Json> j = engine::parse_json(mended, &parse_error);
  if (j && j->is_object()) {
    user_data = from_json(*j, repairs, reset);
    if (!repairs.empty()) {
      engine::log().warning("the saved profile in " + store_.location() +
                            " was repaired: " + join(repairs));
      load_notice_ = mended_notice(reset, false);
    }
    create_locked_skins_lists();
    return;
  }
  // Damage the parser refuses (a flipped byte, a lost brace or quote): every member that can
  // still be read is read on its own; the damaged text is set aside before the mended record
  // replaces it.
  const engine::Json salvaged =
      j ? engine::Json::object()
        : engine::salvage_json_members(
              mended, {"tuto_done", "name", "coins_count", "crowns_count", "current_level",
                       "current_skin", "skin_unlocked", "sound_on", "vibration_on"});
  const std::string why = j ? "it is a JSON " + std::string(j->type_name()) : parse_error;
  if (!salvaged.empty()) {
    const bool kept = keep_unreadable(stored, "its text is damaged (" + why + ")", false);
    repairs.insert(repairs.begin(), "its text is damaged (" + why + "); read " +
                                        std::to_string(salvaged.size()) + " of its 9 members");
    user_data = from_json(salvaged, repairs, reset);
    engine::log().warning("the saved profile in " + store_.location() +
                          " was repaired: " + join(repairs));
    load_notice_ = mended_notice(reset, kept);
    if (kept) save_data();
  } else {
    // Not a record at all: keep the string where nothing overwrites it, then start afresh.
    const bool kept = keep_unreadable(stored, why, true);
    user_data = UserData{};
    if (kept) save_data();
    load_notice_ = kept ? "Your saved progress could not be read, so a new profile was started. "
                          "The old record is kept in the save file."
                        : "Your saved progress could not be read. It is left as it was and "
                          "this game will not be saved over it.";
  }
  create_locked_skins_lists();
}

std::string DataManager::mended_notice(const std::vector<std::string>& reset, bool kept_copy) {
  const std::string lost = player_names(reset);
  std::string text = "Your saved progress was damaged and has been mended.";
  text += lost.empty() ? " Nothing was lost." : " Set back to the start: " + lost + ".";
  if (kept_copy) text += " A copy of the damaged record is kept in the save file.";
  return text;
}

bool DataManager::keep_unreadable(const std::string& stored, const std::string& why,
                                  bool starts_afresh) {
  // An earlier unreadable record keeps its key; a later one takes the next free numbered key.
  std::string key = kUnreadableKey;
  for (int n = 2;; ++n) {
    if (!store_.has(key)) {
      if (store_.set(key, stored)) break;
      engine::log().error("the saved profile in " + store_.location() + " is " +
                          (starts_afresh ? "not a JSON object (" + why + ")" : "damaged") +
                          " and could not be set aside; it is left in place");
      return false;
    }
    if (store_.get(key, "") == stored) break;  // the same record, set aside on an earlier start
    key = std::string(kUnreadableKey) + "_" + std::to_string(n);
  }
  if (starts_afresh)
    engine::log().warning("the saved profile in " + store_.location() + " is not a JSON object (" +
                          why + "); kept it under \"" + key + "\" and started a new profile");
  else
    engine::log().warning("the saved profile in " + store_.location() + " is damaged (" + why +
                          "); kept a copy under \"" + key + "\"");
  return true;
}

void DataManager::save_data() {
  // A full or read-only disk must not stop play: the record stays in memory, the player is told
  // once per run of failures, and every later change tries again.
  if (store_.set(kUserDataKey, engine::to_json_string(to_json(user_data)))) {
    if (save_failing_) engine::log().info("progress is saved again in " + store_.location());
    save_failing_ = false;
    return;
  }
  if (!save_failing_) {
    const std::string why = store_.write_error();
    engine::log().error("progress cannot be saved in " + store_.location() +
                        (why.empty() ? "" : " (" + why + ")") +
                        "; the game goes on and tries again at the next save");
  }
  save_failing_ = true;
}

void DataManager::create_locked_skins_lists() {
  locked_skins = {};
  for (int i = 0; i < kSkinCount; ++i)
    if (!user_data.skin_unlocked[static_cast<std::size_t>(i)])
      locked_skins[static_cast<std::size_t>(i / kTierSize)].push_back(i);
}

void DataManager::update_coins(int change) {
  user_data.coins_count = add_clamped(user_data.coins_count, change);
  if (CoinsController::instance) CoinsController::instance->update_count();
  save_data();
}

void DataManager::update_crowns(int change) {
  user_data.crowns_count = add_clamped(user_data.crowns_count, change);
  if (CoinsController::instance) CoinsController::instance->update_crowns();
  save_data();
}

void DataManager::pay_reward(int coins, int crowns) {
  user_data.coins_count = add_clamped(user_data.coins_count, coins);
  user_data.crowns_count = add_clamped(user_data.crowns_count, crowns);
  if (CoinsController::instance) {
    CoinsController::instance->update_count();
    CoinsController::instance->update_crowns();
  }
  save_data();
}

std::optional<DataManager::UserData> DataManager::stored_user_data() const {
  const std::string stored = store_.get(kUserDataKey, "");
  std::vector<std::string> repairs, reset;
  const std::optional<engine::Json> j = engine::parse_json(engine::mend_json_text(stored, repairs));
  if (!j || !j->is_object()) return std::nullopt;
  return from_json(*j, repairs, reset);
}

int DataManager::unlock_random_skin(int tier, int price) {
  if (tier < 0 || tier >= static_cast<int>(locked_skins.size())) return -1;
  std::vector<int>& locked = locked_skins[static_cast<std::size_t>(tier)];
  const int n = static_cast<int>(locked.size());
  if (n < 1 || user_data.coins_count < price) return -1;
  const int k = engine::random().range(0, n);
  engine::debug_log("rnd_index : " + std::to_string(k));
  const int s = locked[static_cast<std::size_t>(k)];
  engine::debug_log("new_skin : " + std::to_string(s));
  locked.erase(locked.begin() + k);
  user_data.skin_unlocked[static_cast<std::size_t>(s)] = true;
  update_coins(-price);
  return s;
}

void DataManager::set_skin(int skin_index) {
  user_data.current_skin = skin_index;
  save_data();
}

void DataManager::set_name(const std::string& new_name) {
  user_data.name = new_name;
  save_data();
}

void DataManager::set_sound_vibration(bool sound_is_on, bool vibration_is_on) {
  user_data.sound_on = sound_is_on;
  user_data.vibration_on = vibration_is_on;
  save_data();
}

void DataManager::set_level(int level_index) {
  user_data.current_level = level_index;
  save_data();
}

}  // namespace game
