#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace engine;

namespace {
void expect_vec(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
  EXPECT_TRUE(approx(actual, expected, eps)) << to_string(actual) << " vs " << to_string(expected);
}
}  // namespace

TEST(Math, NormalizeTurnsNearZeroIntoZero) {
  expect_vec(normalized(Vec3{3, 0, 4}), {0.6f, 0, 0.8f});
  expect_vec(normalized(Vec3{1e-7f, 0, 0}), {0, 0, 0});
  EXPECT_EQ(normalized(Vec2{0, 0}), Vec2(0, 0));
  EXPECT_FALSE(std::isnan(normalized(Vec3{0, 0, 0}).x));
}

TEST(Math, LerpClampsAndUnclampedExtrapolates) {
  struct Case {
    float t, clamped, unclamped;
  } cases[] = {{-1, 0, -10}, {0, 0, 0}, {0.25f, 2.5f, 2.5f}, {1, 10, 10}, {2, 10, 20}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, c.t), c.clamped) << c.t;
    EXPECT_FLOAT_EQ(lerp_unclamped(0.0f, 10.0f, c.t), c.unclamped) << c.t;
  }
  expect_vec(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 1.5f), {2, 4, 6});
  EXPECT_EQ(lerp(Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(Math, VectorSlerpTurnsDirectionAndInterpolatesLength) {
  const Vec3 mid = slerp(Vec3{1, 0, 0}, Vec3{0, 0, 3}, 0.5f);
  EXPECT_NEAR(length(mid), 2.0f, 1e-4f);
  expect_vec(normalized(mid), normalized(Vec3{1, 0, 1}));
  expect_vec(slerp(Vec3{1, 0, 0}, Vec3{0, 0, 3}, 2.0f), {0, 0, 3});  // t is clamped
  // Opposite directions still give a vector of the interpolated length.
  EXPECT_NEAR(length(slerp(Vec3{2, 0, 0}, Vec3{-2, 0, 0}, 0.5f)), 2.0f, 1e-4f);
}

TEST(Math, QuaternionLerpTakesTheShortestArc) {
  const Quat a = euler(0, 10, 0);
  const Quat b = -euler(0, 50, 0);  // the same rotation with the opposite sign
  EXPECT_TRUE(approx(lerp(a, b, 0.5f), euler(0, 30, 0), 1e-3f));
  EXPECT_NEAR(glm::length(lerp(a, b, 0.3f)), 1.0f, 1e-5f);
  EXPECT_TRUE(approx(slerp(a, b, 0.5f), euler(0, 30, 0), 1e-4f));
  // Clamped, a factor past 1 stops at b; unclamped, it overshoots (a turn rate times a step).
  EXPECT_TRUE(approx(lerp(a, b, 1.5f), euler(0, 50, 0), 1e-4f));
  const Quat over = lerp_unclamped(a, b, 1.5f);
  EXPECT_NEAR(glm::length(over), 1.0f, 1e-5f);
  EXPECT_GT(euler_angles(over).y, 50.5f);
}

TEST(Math, CrossAndClampLength) {
  expect_vec(cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), {0, 0, 1});
  expect_vec(clamp_length(Vec3{6, 0, 8}, 5), {3, 0, 4});
  expect_vec(clamp_length(Vec3{0.3f, 0, 0.4f}, 5), {0.3f, 0, 0.4f});
}

TEST(Math, EulerAnglesInDegreesRoundTrip) {
  const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {10, 200, 350}, {80, 10, 20}};
  for (Vec3 e : cases) {
    EXPECT_TRUE(approx(euler(euler_angles(euler(e))), euler(e), 1e-4f)) << to_string(e);
    expect_vec(euler_angles(euler(e)), e, 1e-2f);
  }
  // Turning about y by 90 degrees maps forward onto right; about x by 90, forward onto down.
  expect_vec(euler(0, 90, 0) * dir::forward, dir::right);
  expect_vec(euler(90, 0, 0) * dir::forward, dir::down);
  // Z is applied first, then X, then Y.
  expect_vec(euler(90, 90, 0) * dir::up, euler(0, 90, 0) * (euler(90, 0, 0) * dir::up));
  expect_vec(euler_angles(euler(-90, 0, 0)), {270, 0, 0}, 1e-2f);
}

TEST(Math, EulerIsTheProductOfTheAxisRotationsToTheLastBit) {
  // Callers that keep the half angles of repeating angles, and the shortcut for zero angles, must
  // give exactly the three axis rotations multiplied, signed zeros included.
  const auto reference = [](Vec3 d) {
    return glm::angleAxis(d.y * kDeg2Rad, dir::up) * glm::angleAxis(d.x * kDeg2Rad, dir::right) *
           glm::angleAxis(d.z * kDeg2Rad, dir::forward);
  };
  const auto bits = [](Quat q) {
    std::uint32_t b[4];
    std::memcpy(b, &q, sizeof b);
    return std::vector<std::uint32_t>(b, b + 4);
  };
  const float nan = std::nanf("");
  const Vec3 cases[] = {{0, 0, 0},        {-0.0f, 0, -0.0f}, {14, 0, 3.5f}, {-14, -0.0f, -3.5f},
                        {0, 180, 0},      {0, -180, 0},      {90, 90, 90},  {1e-30f, 0, -1e-30f},
                        {720, -45, 1e6f}, {0, 0, nan},       {25, 50, 35},  {80, 0, -5}};
  for (Vec3 d : cases) {
    EXPECT_EQ(bits(euler(d)), bits(reference(d))) << to_string(d);
    EXPECT_EQ(bits(euler(half_angle(d.x), half_angle(d.y), half_angle(d.z))), bits(reference(d)))
        << to_string(d);
  }
  std::uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    Vec3 d;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1664525u + 1013904223u;
      // A third of the angles zero, the rest anywhere in a few turns either way.
      d[k] = seed % 3 == 0
                 ? 0.0f
                 : static_cast<float>(static_cast<int>((seed >> 8) % 200000u) - 100000) / 100;
    }
    EXPECT_EQ(bits(euler(d)), bits(reference(d))) << to_string(d);
  }
}

TEST(Math, LookRotationWithUp) {
  expect_vec(look_rotation(Vec3{1, 0, 0}) * dir::forward, dir::right);
  expect_vec(look_rotation(Vec3{1, 0, 0}) * dir::up, dir::up);
  expect_vec(look_rotation(Vec3{0, 0, 5}, Vec3{1, 0, 0}) * dir::up, dir::right);
  EXPECT_TRUE(approx(look_rotation(Vec3{0, 0, 0}), identity()));
  // Looking straight up still gives a valid rotation whose forward is up.
  expect_vec(look_rotation(Vec3{0, 1, 0}) * dir::forward, dir::up);
}

TEST(Math, AnglesAndMoveTowards) {
  EXPECT_NEAR(angle(euler(0, 0, 0), euler(0, 90, 0)), 90, 1e-3f);
  EXPECT_NEAR(angle(Vec3{1, 0, 0}, Vec3{0, 0, 1}), 90, 1e-3f);
  EXPECT_FLOAT_EQ(move_towards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(move_towards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(inverse_lerp(2, 2, 5), 0);
}
