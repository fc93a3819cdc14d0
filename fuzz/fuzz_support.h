#pragma once
// What every fuzz target shares: a failed property aborts (libFuzzer keeps the input that did it),
// and the game's log stays off the console, where one line per input would drown the fuzzer's own.

#include <cstdlib>

#include "engine/core/log.h"

namespace fuzz {

/// Aborts when a property the target checks does not hold.
inline void check(bool ok) {
  if (!ok) std::abort();
}

/// Turns the game's console log off, once per process.
inline void quiet_log() {
  static const bool quiet = [] {
    engine::log().set_console(false);
    return true;
  }();
  (void)quiet;
}

}  // namespace fuzz
