#pragma once
// Random draws and poses for the physics tests that compare shapes over many random poses: a
// SplitMix64 generator with its own mapping to doubles, so the draws are the same on every
// standard library, and a rigid pose drawn from it.

#include <btBulletDynamicsCommon.h>

#include <cstdint>

/// SplitMix64, with its own mapping to doubles.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// Uniform in [lo, hi], from the top 53 bits.
  double range(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1p-53;
  }
  /// Uniform in 0 .. n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

/// A pose with a uniformly drawn rotation (a quaternion drawn in the unit ball, away from its
/// centre) and a position in the cube of half-size `spread` about the origin.
inline btTransform random_pose(Draws& r, double spread) {
  btQuaternion q;
  do {
    q = btQuaternion(static_cast<float>(r.range(-1, 1)), static_cast<float>(r.range(-1, 1)),
                     static_cast<float>(r.range(-1, 1)), static_cast<float>(r.range(-1, 1)));
  } while (q.length2() < 0.05f || q.length2() > 1);
  const btVector3 p(static_cast<float>(r.range(-spread, spread)),
                    static_cast<float>(r.range(-spread, spread)),
                    static_cast<float>(r.range(-spread, spread)));
  return btTransform(q.normalized(), p);
}
