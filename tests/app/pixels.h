#pragma once
// Reading a screenshot's pixels in the screenshot tests: a pixel by screen position (y up from the
// bottom, as the UI lays out), a colour as the bytes it is drawn with, and a tolerant compare.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/sprite.h"

/// A pixel's red, green and blue bytes.
struct Rgb {
  int r, g, b;
};

/// The pixel at screen pixels (x, y), y up from the bottom, clamped to the image.
inline Rgb at(const engine::Sprite& img, float x, float y) {
  const int col = std::clamp(static_cast<int>(x), 0, img.width - 1);
  const int row = std::clamp(img.height - 1 - static_cast<int>(y), 0, img.height - 1);
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(row) * img.width + col) * 4];
  return {p[0], p[1], p[2]};
}
/// The pixel at screen position `p`.
inline Rgb at(const engine::Sprite& img, engine::Vec2 p) {
  return at(img, p.x, p.y);
}

/// The bytes a colour is drawn with.
inline Rgb bytes(engine::Color c) {
  auto b = [](float v) { return static_cast<int>(std::lround(engine::clamp01(v) * 255)); };
  return {b(c.r), b(c.g), b(c.b)};
}

/// Whether every channel of `a` lies within `tolerance` of `b`'s.
inline bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

/// "(r, g, b)", for failure messages.
inline std::string str(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

/// Two screenshots of one size, pixel for pixel the same.
inline void expect_same_image(const engine::Sprite& a, const engine::Sprite& b) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    differing += !std::equal(&a.rgba[i], &a.rgba[i] + 4, &b.rgba[i]);
  EXPECT_EQ(differing, 0u) << "pixels that differ";
}
