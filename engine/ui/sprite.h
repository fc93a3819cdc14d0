#pragma once
// A sprite: a named image (generated in code or loaded from a file) that UI images draw.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// An image in RGBA8 pixels, shared by everything that shows it.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom

  /// Pixels at each edge that a sliced image keeps unstretched (the corners of a rounded rect).
  struct Border {
    int left = 0, bottom = 0, right = 0, top = 0;
  };
  Border border;
};

/// How components hold a sprite.
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
