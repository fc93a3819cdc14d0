/*
 * Tests the bounds of the integer and float ranges and that equal seeds give equal sequences.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

using engine::Random;

TEST(Random, IntegerRangeExcludesTheMaximum) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  // With 2000 draws over four values, missing one is practically impossible.
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  EXPECT_EQ(r.range(0, 1), 0);
  // The span of 4000000000 does not fit a signed 32-bit int, so the width has to be computed in a
  // wider or unsigned type.
  const int big = r.range(-2000000000, 2000000000);
  EXPECT_GE(big, -2000000000);
}

TEST(Random, FloatRangeIncludesBothEnds) {
  Random r(3);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 1e-3f);
  EXPECT_GT(hi, 1 - 1e-3f);
  EXPECT_FLOAT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
  a.set_seed(42);
  Random fresh(42);
  EXPECT_EQ(a.next_u32(), fresh.next_u32());
}
