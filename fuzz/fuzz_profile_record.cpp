// The stored profile as the game reads it at start: any string under "user_data" must load without
// a crash into a profile that keeps the game's rules, and the record it saves must read back as
// the same profile with nothing left to repair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "fuzz/fuzz_support.h"
#include "game/profile/data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  const std::string stored(reinterpret_cast<const char*>(data), size);

  engine::MemoryStore store;
  store.set(game::DataManager::kUserDataKey, stored);
  game::DataManager first(store);
  const game::DataManager::UserData& d = first.user_data;
  fuzz::check(d.coins_count >= 0 && d.crowns_count >= 0);
  for (int tier = 0; tier < 2; ++tier) {
    int previous = -1;
    for (int s : first.locked_skins[static_cast<std::size_t>(tier)]) {
      fuzz::check(s > previous && s / game::DataManager::kTierSize == tier);
      fuzz::check(!d.skin_unlocked[static_cast<std::size_t>(s)]);
      previous = s;
    }
  }

  // What it saves reads back as the same profile, without a repair.
  first.save_data();
  engine::LogCapture capture;
  game::DataManager second(store);
  fuzz::check(second.user_data == first.user_data);
  fuzz::check(second.locked_skins == first.locked_skins);
  fuzz::check(!capture.contains("repaired"));

  // Spending and earning keep the counts in range.
  second.update_coins(-2147483647);
  second.update_coins(2147483647);
  second.update_crowns(2147483647);
  fuzz::check(second.user_data.coins_count >= 0 && second.user_data.crowns_count >= 0);
  second.unlock_random_skin(static_cast<int>(size % 3) - 1, static_cast<int>(size));
  return 0;
}
