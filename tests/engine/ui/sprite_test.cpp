/*
 * Generates simple sprites and samples their pixels, then sends one through a PNG file and back.
 * Pixels are RGBA bytes stored row by row, so the tests index the buffer directly. Creation and
 * loading report failure through an empty reference and a log line, which the tests check
 * together.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/sprite_factory.h"
#include "test_world.h"

using namespace engine;

namespace {
// Skips y full rows and x pixels, four bytes each, and takes the fourth byte. There is no bounds
// check, so the point must lie inside the sprite.
int alpha_at(const Sprite& s, int x, int y) {
  return s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3];
}
}  // namespace

TEST(SpriteFactory, ShapesAreOpaqueInsideAndClearOutside) {
  SpriteRef circle = SpriteFactory::circle(64, {1, 0, 0, 1});
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->width, 64);
  EXPECT_EQ(alpha_at(*circle, 32, 32), 255);
  EXPECT_EQ(alpha_at(*circle, 0, 0), 0);
  EXPECT_EQ(circle->rgba[(32 * 64 + 32) * 4 + 0], 255);
  EXPECT_EQ(circle->rgba[(32 * 64 + 32) * 4 + 1], 0);
  const int edge = alpha_at(*circle, 0, 32);  // anti-aliased rim
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);

  SpriteRef rr = SpriteFactory::rounded_rect(100, 60, 20);
  EXPECT_EQ(alpha_at(*rr, 0, 0), 0);
  EXPECT_EQ(alpha_at(*rr, 50, 0), 255) << "straight edges are full";
  EXPECT_EQ(alpha_at(*rr, 20, 20), 255);
  // The nine-slice border equals the corner radius, which keeps the rounded corners out of the
  // stretched part.
  EXPECT_EQ(rr->border.left, 20);
  EXPECT_EQ(rr->border.top, 20);

  SpriteRef ring = SpriteFactory::ring(100, 10);
  EXPECT_EQ(alpha_at(*ring, 50, 50), 0) << "hollow";
  // This pixel is about 46 from the centre, between the radii 40 and 50.
  EXPECT_EQ(alpha_at(*ring, 50, 4), 255);
  EXPECT_EQ(alpha_at(*SpriteFactory::solid(4, 4), 3, 3), 255);
}

TEST(SpriteFactory, FilesRoundTripAndBadInputIsReported) {
  TestWorld w;
  const auto path = (std::filesystem::temp_directory_path() / "rr_sprite_test.png").string();
  SpriteRef made = SpriteFactory::circle(16, {0, 1, 0, 1}, "dot");
  ASSERT_TRUE(SpriteFactory::save_png(*made, path));
  SpriteRef loaded = SpriteFactory::load(path);
  ASSERT_TRUE(loaded);
  // The name comes from the file name without its extension; "dot" is not carried over.
  EXPECT_EQ(loaded->name, "rr_sprite_test");
  EXPECT_EQ(loaded->width, 16);
  EXPECT_EQ(loaded->rgba, made->rgba);
  std::filesystem::remove(path);
  EXPECT_TRUE(w.log_lines().empty());

  EXPECT_FALSE(SpriteFactory::load("/nonexistent/coin.png"));
  EXPECT_TRUE(w.logged("Sprite file '/nonexistent/coin.png' cannot be read"));
  EXPECT_FALSE(SpriteFactory::solid(0, 10));
  EXPECT_TRUE(w.logged("Sprite 'solid' cannot be 0 x 10 pixels"));
  // 2 x 2 pixels of 4 bytes need 16, so 15 is one short.
  EXPECT_FALSE(SpriteFactory::from_pixels("short", 2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_TRUE(w.logged("Sprite 'short' has 15 bytes of pixels; 2 x 2 needs 16"));
}
