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
};

/// How components hold a sprite.
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
