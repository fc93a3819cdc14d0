/*
 * Expands a 64-bit seed into four 32-bit state words and derives integers and floats from them.
 * Both `range` overloads and `value()` draw through `next_u32()`, which advances that state, so an
 * added or reordered call shifts later results. `random()` shares one instance, first seeded with
 * 1.
 */
#include "engine/core/random.h"

namespace engine {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline std::uint32_t rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::set_seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  const std::uint64_t a = splitmix64(x), b = splitmix64(x);
  s_[0] = static_cast<std::uint32_t>(a);
  s_[1] = static_cast<std::uint32_t>(a >> 32);
  s_[2] = static_cast<std::uint32_t>(b);
  s_[3] = static_cast<std::uint32_t>(b >> 32);
  // An all-zero state would stay zero through the xors, shifts and rotation of `next_u32()`.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::next_u32() {
  const std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int min, int max) {
  // Returns without drawing, so an empty range leaves the sequence where it was.
  if (max <= min) return min;
  // Widened before subtracting because `max - min` can overflow an int. For range(0, 10), a draw
  // of 0x80000000 gives r = 5.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Multiply-shift maps a 32-bit draw onto [0, span) without modulo bias worth measuring here.
  const std::uint64_t r = (static_cast<std::uint64_t>(next_u32()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r));
}

float Random::value() {
  // 24 bits give every float step of [0, 1], and dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(next_u32() >> 8) / 16777215.0f;
}

float Random::range(float min, float max) {
  return min + (max - min) * value();
}

Random& random() {
  static Random source(1);
  return source;
}

}  // namespace engine
