#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
}

namespace game {

/// Owns the saved profile: loads it once, keeps it in memory for the whole process, writes the
/// whole record back after every change, and sells random locked skins of a tier for coins.
class DataManager {
 public:
  /// Skins in the game, numbered 0 to 23.
  static constexpr int kSkinCount = 24;
  /// Skins per tier: tier 0 is 0 to 11, tier 1 is 12 to 23.
  static constexpr int kTierSize = 12;
  /// The store key the profile record lives under.
  static constexpr const char* kUserDataKey = "user_data";
  /// Where a stored profile that cannot be read at all is kept before a new one replaces it.
  static constexpr const char* kUnreadableKey = "user_data_unreadable";

  /// The profile record, stored as one JSON object with its members in this order.
  struct UserData {
    /// Whether the tutorial round has been cleared; until then a match starts with it.
    bool tuto_done = false;
    /// The player's display name; the player-name field (`ResizeTextInput`) edits it.
    std::string name = "Player1";
    /// Coins owned, never below 0; a new profile starts with enough for one tier-0 skin.
    int coins_count = 250;
    /// Crowns won: one per winner result, three when that reward is tripled; never below 0.
    int crowns_count = 0;
    /// A level number kept for the options' reset, which puts it back to 0; no match reads it.
    int current_level = 0;
    /// Index of the skin the player's character wears (0 to 23).
    int current_skin = 0;
    /// Ownership by skin index; a new profile owns the first four skins.
    std::array<bool, kSkinCount> skin_unlocked = {true, true, true, true};
    /// The sound option: whether sound effects play.
    bool sound_on = true;
    /// The vibration option, kept with the profile and shown by the options panel.
    bool vibration_on = false;

    /// Member by member (a saved record and the same record read back compare equal).
    friend bool operator==(const UserData&, const UserData&) = default;
  };

  /// The one profile owner, created on first use over the active store and loaded at once
  /// (engine::StorageError passes through when the store cannot be read).
  static DataManager& instance();
  /// Drops the profile owner so that the next `instance()` loads afresh from the active store
  /// (the test fixture gives every test its own; the game never calls this).
  static void reset();

  /// A profile owner over `store`, loaded at once.
  explicit DataManager(engine::KeyValueStore& store);
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;

  /// Per tier, the indices of the skins still locked (ascending when built).
  std::array<std::vector<int>, 2> locked_skins;
  /// The profile record.
  UserData user_data;

  /// Reads the profile from the store, or creates and saves a new one, then builds the tier lists.
  void load_data();
  /// Writes the whole record to the store as compact JSON. A write that fails (full or read-only
  /// disk) leaves the record in memory and is logged once until a save succeeds again.
  void save_data();
  /// Whether the last save failed to reach the store (progress since then is in memory only).
  bool save_failing() const { return save_failing_; }
  /// Adds `change` to the coins (never below 0), tells the counter, saves.
  void update_coins(int change);
  /// Adds `change` to the crowns (never below 0), tells the counter, saves.
  void update_crowns(int change);
  /// Pays a reward: adds `coins` and `crowns` (neither count below 0), tells the counter, and
  /// saves once, so the store holds the record from before the whole reward or after it (with
  /// whatever else changed in memory, such as the tutorial flag), never half of it.
  void pay_reward(int coins, int crowns);
  /// What the store holds now, read back (not the record in memory, which runs ahead of the
  /// store while saves fail); nothing when it holds no readable record. Throws
  /// engine::StorageError when the store cannot be read.
  std::optional<UserData> stored_user_data() const;
  /// What the player should be told about the load, in a sentence or two: the record was damaged
  /// and mended (and what went back to the start), or could not be read and was set aside. Empty
  /// after a clean load.
  const std::string& load_notice() const { return load_notice_; }
  /// Unlocks a random locked skin of `tier` for `price` coins; its index, or -1 when none was.
  int unlock_random_skin(int tier, int price);
  /// Puts on skin `skin_index`; saves.
  void set_skin(int skin_index);
  /// Renames the player; saves.
  void set_name(const std::string& new_name);
  /// Sets the sound and vibration options; saves.
  void set_sound_vibration(bool sound_is_on, bool vibration_is_on);
  /// Sets the stored level number; saves.
  void set_level(int level_index);

 private:
  void create_locked_skins_lists();
  bool keep_unreadable(const std::string& stored, const std::string& why, bool starts_afresh);
  static std::string mended_notice(const std::vector<std::string>& reset, bool kept_copy);

  engine::KeyValueStore& store_;
  bool save_failing_ = false;
  std::string load_notice_;
  static inline std::unique_ptr<DataManager> instance_;
};

}  // namespace game
