// The stored personal bests as the game reads them at start: any string under "player_stats" must
// load without a crash into stats that keep their rules (counts from 0 up, times from a hundredth
// to a day), and what they save must read back the same with nothing left to repair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "fuzz/fuzz_support.h"
#include "game/profile/player_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  engine::MemoryStore store;
  store.set(game::PlayerStats::kKey, std::string(reinterpret_cast<const char*>(data), size));
  game::PlayerStats first = game::PlayerStats::load(store);
  fuzz::check(first.matches_played >= 0 && first.wins >= 0);
  for (int n : first.rounds_reached) fuzz::check(n >= 0);
  for (const auto& [course, cs] : first.best_times)
    fuzz::check(cs >= 1 && cs <= game::PlayerStats::kMaxCentiseconds);

  // What it saves reads back the same, without a repair.
  fuzz::check(first.save(store));
  engine::LogCapture capture;
  const game::PlayerStats second = game::PlayerStats::load(store);
  fuzz::check(second == first);
  fuzz::check(!capture.contains("repaired") && !capture.contains("not a JSON object"));

  // Counting on keeps the counts in range.
  first.record_match(static_cast<int>(size % 6) - 1, size % 2 == 0);
  first.record_time("course", static_cast<int>(size));
  fuzz::check(first.matches_played >= 0 && first.wins >= 0);
  return 0;
}
