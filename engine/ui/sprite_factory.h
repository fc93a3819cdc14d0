#pragma once
// Sprites made in code (solid and rounded rectangles, circles, rings: the game's UI shapes, drawn
// white and tinted by the image colour; painted the first time their pixels are asked for) or read
// from image files with stb_image.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/sprite.h"

namespace engine {

/// Makes sprites. Shapes are anti-aliased over one pixel.
class SpriteFactory {
 public:
  /// Largest width or height accepted, in pixels.
  static constexpr int kMaxSize = 8192;

  /// A rectangle of one colour.
  static SpriteRef solid(int width, int height, Color color = Color::white(),
                         std::string name = "solid");
  /// A rectangle with rounded corners of `radius` pixels; its border keeps the corners when sliced.
  static SpriteRef rounded_rect(int width, int height, float radius, Color color = Color::white(),
                                std::string name = "rounded_rect");
  /// A filled circle.
  static SpriteRef circle(int diameter, Color color = Color::white(), std::string name = "circle");
  /// A circle outline `thickness` pixels wide.
  static SpriteRef ring(int diameter, float thickness, Color color = Color::white(),
                        std::string name = "ring");
  /// A sprite from RGBA8 pixels (rows top to bottom); null with a log line when the size is wrong.
  static SpriteRef from_pixels(std::string name, int width, int height,
                               std::vector<std::uint8_t> rgba);
  /// A sprite whose pixels `painter` makes the first time they are asked for (`Sprite::pixels`);
  /// null with a log line when the size is wrong. Pixels painted in the wrong size log a line and
  /// leave the sprite empty, so it is not drawn.
  static SpriteRef painted(std::string name, int width, int height,
                           DeferredPixels::Painter painter);
  /// Reads a PNG, JPEG, BMP, TGA or GIF file; null with a one-line error naming the file.
  static SpriteRef load(const std::string& path);
  /// Writes a sprite as a PNG (asset tools, test output); false with a log line on failure.
  static bool save_png(const Sprite& sprite, const std::string& path);

 private:
  template <typename Coverage>
  static SpriteRef shape(std::string name, int width, int height, Color color, Coverage&& coverage);
};

}  // namespace engine
