/*
 * Checks the sprites that SpriteFactory draws, saves, loads and paints on demand, by reading their
 * raw bytes. Pixels are RGBA with four bytes each, row after row, so a sprite needs width * height
 * * 4 bytes. A refused request gives back an empty SpriteRef and logs the reason. A painted sprite
 * has its dimensions checked at creation, but its bytes only once the painter has run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/sprite_factory.h"
#include "test_world.h"

using namespace engine;

namespace {
int alpha_at(const Sprite& s, int x, int y) {
  // Alpha is the fourth byte of a pixel: (32, 32) at width 64 is byte (32 * 64 + 32) * 4 + 3 =
  // 8323. Nothing checks the range, so x and y must lie inside the sprite.
  return s.pixels()[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3];
}
}  // namespace

TEST(SpriteFactory, ShapesAreOpaqueInsideAndClearOutside) {
  SpriteRef circle = SpriteFactory::circle(64, {1, 0, 0, 1});
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->width, 64);
  EXPECT_EQ(alpha_at(*circle, 32, 32), 255);
  EXPECT_EQ(alpha_at(*circle, 0, 0), 0);
  EXPECT_EQ(circle->pixels()[(32 * 64 + 32) * 4 + 0], 255);
  EXPECT_EQ(circle->pixels()[(32 * 64 + 32) * 4 + 1], 0);
  const int edge = alpha_at(*circle, 0, 32);  // anti-aliased rim
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);

  SpriteRef rr = SpriteFactory::rounded_rect(100, 60, 20);
  EXPECT_EQ(alpha_at(*rr, 0, 0), 0);
  EXPECT_EQ(alpha_at(*rr, 50, 0), 255) << "straight edges are full";
  EXPECT_EQ(alpha_at(*rr, 20, 20), 255);
  // The borders equal the corner radius of 20, so they mark off exactly the rounded corners.
  EXPECT_EQ(rr->border.left, 20);
  EXPECT_EQ(rr->border.top, 20);

  SpriteRef ring = SpriteFactory::ring(100, 10);
  EXPECT_EQ(alpha_at(*ring, 50, 50), 0) << "hollow";
  // Four pixels from the rim lies inside the band, which is 10 thick.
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
  // The name is taken from the file name without its extension, so "dot" does not survive the
  // round trip.
  EXPECT_EQ(loaded->name, "rr_sprite_test");
  EXPECT_EQ(loaded->width, 16);
  // PNG is lossless, so even the partly transparent rim must come back byte for byte.
  EXPECT_EQ(loaded->pixels(), made->pixels());
  std::filesystem::remove(path);
  // Has to come before the bad inputs below, each of which adds to the log.
  EXPECT_TRUE(w.log_lines().empty());

  EXPECT_FALSE(SpriteFactory::load("/nonexistent/coin.png"));
  EXPECT_TRUE(w.logged("Sprite file '/nonexistent/coin.png' cannot be read"));
  EXPECT_FALSE(SpriteFactory::solid(0, 10));
  EXPECT_TRUE(w.logged("Sprite 'solid' cannot be 0 x 10 pixels"));
  EXPECT_FALSE(SpriteFactory::from_pixels("short", 2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_TRUE(w.logged("Sprite 'short' has 15 bytes of pixels; 2 x 2 needs 16"));
}

TEST(SpriteFactory, PaintedSpritesPaintOnceWhenFirstAskedFor) {
  TestWorld w;
  int paints = 0;
  // The painter holds a reference to the local counter, so it must not run after this test has
  // returned.
  SpriteRef lazy = SpriteFactory::painted("lazy", 2, 1, [&paints] {
    ++paints;
    return std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
  });
  ASSERT_TRUE(lazy);
  EXPECT_EQ(lazy->width, 2);
  EXPECT_EQ(lazy->height, 1);
  EXPECT_EQ(paints, 0) << "nothing is painted before the pixels are asked for";
  EXPECT_EQ(lazy->pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(lazy->pixels().size(), 8u);
  EXPECT_EQ(paints, 1) << "painted once, however often they are read";

  // A painter that gets the size wrong leaves an empty sprite (not drawn) and says so.
  SpriteRef wrong =
      SpriteFactory::painted("wrong", 2, 2, [] { return std::vector<std::uint8_t>(15); });
  ASSERT_TRUE(wrong);
  // This read is what runs the painter, so it must come before the log check on the next line.
  // Creation itself succeeded because 2 x 2 is a valid size.
  EXPECT_TRUE(wrong->pixels().empty());
  EXPECT_TRUE(w.logged("Sprite 'wrong' was painted with 15 bytes of pixels; 2 x 2 needs 16"));
  EXPECT_FALSE(SpriteFactory::painted("flat", 3, 0, [] { return std::vector<std::uint8_t>(); }));
  EXPECT_TRUE(w.logged("Sprite 'flat' cannot be 3 x 0 pixels"));
}
