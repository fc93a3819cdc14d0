#pragma once
// The one seeded random source of the game. Every random choice draws from it in a fixed order, so
// a seed and an input script replay the same game.

#include <cstdint>

namespace engine {

/// A seeded pseudo-random source (xoshiro128**) with the engine's range rules.
class Random {
 public:
  /// A source seeded with `seed`.
  explicit Random(std::uint64_t seed = 1) { set_seed(seed); }
  /// Restarts the sequence from `seed`.
  void set_seed(std::uint64_t seed);
  /// An integer in [min, max): the maximum is excluded. Returns `min` when max <= min.
  int range(int min, int max);
  /// A float in [min, max]: both ends can be drawn.
  float range(float min, float max);
  /// A float in [0, 1], both ends included.
  float value();
  /// The next raw 32-bit draw.
  std::uint32_t next_u32();

 private:
  std::uint32_t s_[4]{};
};

/// The process-wide source every behaviour draws from. Tests and the app seed it.
Random& random();

}  // namespace engine
