/*
 * Makes sprites from per-pixel coverage functions, from ready pixels or from image files. Each
 * shape maker gives shape() a function telling how much of a pixel is covered; shape() wraps it in
 * a painter for painted(), so nothing is rasterised until Sprite::pixels() is first called. Files
 * are decoded and passed through from_pixels(), which checks size and byte count. A refused
 * request gives a null sprite, while a painter that returns the wrong amount of data is only
 * noticed at first use.
 */
#include "engine/ui/sprite_factory.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/log.h"

namespace engine {

namespace {
// The upper limit also bounds memory: 8192 x 8192 x 4 is 268435456 bytes, which still fits an int.
bool valid_size(const std::string& name, int width, int height) {
  if (width > 0 && height > 0 && width <= SpriteFactory::kMaxSize &&
      height <= SpriteFactory::kMaxSize)
    return true;
  log().error("Sprite '" + name + "' cannot be " + std::to_string(width) + " x " +
              std::to_string(height) + " pixels (1 to " + std::to_string(SpriteFactory::kMaxSize) +
              " each way)");
  return false;
}

// Clamping comes before scaling so the narrowing cast cannot wrap; 0.5 becomes 127.5 and rounds to
// 128.
std::uint8_t channel(float v) {
  return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

/// Signed distance from p to a rectangle of half extents `half` with corners rounded by `r`.
float rounded_box_distance(Vec2 p, Vec2 half, float r) {
  // q is measured from the centre of the corner's arc. With half (10, 10) and r 4, the point (10,
  // 0) gives q (4, -6) and distance 4 + 0 - 4 = 0, on the edge; the centre gives 0 - 6 - 4 = -10.
  const Vec2 q = glm::abs(p) - half + Vec2(r);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
}  // namespace

template <typename Coverage>
SpriteRef SpriteFactory::shape(std::string name, int width, int height, Color color,
                               Coverage&& coverage) {
  // Returning here keeps painted() from repeating the check and logging the same error twice.
  if (!valid_size(name, width, height)) return nullptr;
  // Most shapes are never drawn in a given run (none in a headless one): painted on first use.
  return painted(std::move(name), width, height,
                 [width, height, color, coverage = std::forward<Coverage>(coverage)] {
                   std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) *
                                                  static_cast<std::size_t>(height) * 4);
                   const std::uint8_t r = channel(color.r), g = channel(color.g),
                                      b = channel(color.b);
                   for (int y = 0; y < height; ++y)
                     for (int x = 0; x < width; ++x) {
                       // Pixel centres, measured from the image centre.
                       const Vec2 p{static_cast<float>(x) + 0.5f - static_cast<float>(width) / 2,
                                    static_cast<float>(y) + 0.5f - static_cast<float>(height) / 2};
                       // Coverage functions may return values outside 0 to 1, so they need no
                       // clamping of their own.
                       const float a = clamp01(coverage(p));
                       std::uint8_t* px =
                           &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)) *
                                 4];
                       // Colour is written even where alpha is 0; only alpha carries the shape, so
                       // smoothing across the edge brings in no foreign colour.
                       px[0] = r;
                       px[1] = g;
                       px[2] = b;
                       px[3] = channel(color.a * a);
                     }
                   return rgba;
                 });
}

SpriteRef SpriteFactory::solid(int width, int height, Color color, std::string name) {
  return shape(std::move(name), width, height, color, [](Vec2) { return 1.0f; });
}

SpriteRef SpriteFactory::rounded_rect(int width, int height, float radius, Color color,
                                      std::string name) {
  const Vec2 half{static_cast<float>(width) / 2, static_cast<float>(height) / 2};
  // A 40 x 20 rectangle asked for radius 15 gets 10, half its shorter side.
  const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  // Coverage is 0.5 on the outline, reaching 1 half a pixel inside and 0 half a pixel outside.
  auto sprite = shape(std::move(name), width, height, color,
                      [half, r](Vec2 p) { return 0.5f - rounded_box_distance(p, half, r); });
  if (!sprite) return nullptr;
  // The cast is sound because painted() creates the object as a non-const Sprite and nobody else
  // holds it yet.
  auto s = std::const_pointer_cast<Sprite>(sprite);
  // Rounded up so the whole curve stays in the unstretched part: radius 4.5 gives a border of 5.
  const int b = static_cast<int>(std::ceil(r));
  s->border = {b, b, b, b};
  return s;
}

SpriteRef SpriteFactory::circle(int diameter, Color color, std::string name) {
  const float r = static_cast<float>(diameter) / 2;
  return shape(std::move(name), diameter, diameter, color,
               [r](Vec2 p) { return 0.5f + r - glm::length(p); });
}

SpriteRef SpriteFactory::ring(int diameter, float thickness, Color color, std::string name) {
  const float outer = static_cast<float>(diameter) / 2;
  const float inner = std::max(outer - thickness, 0.0f);
  return shape(std::move(name), diameter, diameter, color, [outer, inner](Vec2 p) {
    const float d = glm::length(p);
    // The smaller of the outer and inner ramps wins. For diameter 20 and thickness 3 the radii are
    // 10 and 7: d = 8.5 gives 2, clamped to 1, and d = 7 gives 0.5.
    return std::min(0.5f + outer - d, 0.5f + d - inner);
  });
}

SpriteRef SpriteFactory::from_pixels(std::string name, int width, int height,
                                     std::vector<std::uint8_t> rgba) {
  if (!valid_size(name, width, height)) return nullptr;
  const std::size_t expected =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (rgba.size() != expected) {
    log().error("Sprite '" + name + "' has " + std::to_string(rgba.size()) + " bytes of pixels; " +
                std::to_string(width) + " x " + std::to_string(height) + " needs " +
                std::to_string(expected));
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->width = width;
  s->height = height;
  s->rgba = std::move(rgba);
  return s;
}

SpriteRef SpriteFactory::painted(std::string name, int width, int height,
                                 DeferredPixels::Painter painter) {
  // An empty painter is refused now, because calling it at first use would throw.
  if (!valid_size(name, width, height) || !painter) return nullptr;
  auto s = std::make_shared<Sprite>();
  // Copied, not moved: the painter below takes the name for its error message.
  s->name = name;
  s->width = width;
  s->height = height;
  const std::size_t expected =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // Everything is captured by value, as painting may happen long after this call returns; the
  // sprite itself is not captured, which would form an ownership cycle.
  s->deferred = std::make_shared<DeferredPixels>(
      [name = std::move(name), width, height, expected, painter = std::move(painter)] {
        std::vector<std::uint8_t> rgba = painter();
        if (rgba.size() == expected) return rgba;
        log().error("Sprite '" + name + "' was painted with " + std::to_string(rgba.size()) +
                    " bytes of pixels; " + std::to_string(width) + " x " + std::to_string(height) +
                    " needs " + std::to_string(expected));
        // DeferredPixels keeps this empty result, so the painter is not retried and the error is
        // logged once.
        return std::vector<std::uint8_t>{};
      });
  return s;
}

SpriteRef SpriteFactory::load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 forces RGBA output whatever the file holds; n receives the file's own channel
  // count and is not used.
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    log().error("Sprite file '" + path + "' cannot be read (" + (why ? why : "unknown error") +
                ")");
    return nullptr;
  }
  std::vector<std::uint8_t> rgba(
      pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  // Without a slash, npos + 1 wraps to 0 and the whole path is kept. "ui/star.png" ends up as
  // "star", while ".png" keeps its name because its dot is at 0.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
    name.resize(dot);
  return from_pixels(std::move(name), w, h, std::move(rgba));
}

bool SpriteFactory::save_png(const Sprite& sprite, const std::string& path) {
  // This paints a deferred sprite if needed. One whose painting failed has no pixels and is
  // refused by the size comparison, before the encoder reads the buffer.
  const std::vector<std::uint8_t>& rgba = sprite.pixels();
  if (sprite.width <= 0 || sprite.height <= 0 ||
      rgba.size() !=
          static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height) * 4 ||
      !stbi_write_png(path.c_str(), sprite.width, sprite.height, 4, rgba.data(),
                      sprite.width * 4)) {
    log().error("Sprite '" + sprite.name + "' cannot be written to '" + path + "'");
    return false;
  }
  return true;
}

}  // namespace engine
