#pragma once
// A sprite: a named image (generated in code or loaded from a file) that UI images draw.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Pixels painted the first time somebody asks for them: a picture that most runs never show (a
/// headless run shows none) costs its painting only where it is drawn. Painted once, on whichever
/// thread asks first; the painter is dropped afterwards.
class DeferredPixels {
 public:
  /// Makes the RGBA8 pixels (rows top to bottom).
  using Painter = std::function<std::vector<std::uint8_t>()>;

  explicit DeferredPixels(Painter painter) : painter_(std::move(painter)) {}

  /// The painted pixels (painted now if they were not yet).
  const std::vector<std::uint8_t>& get() {
    std::call_once(painted_, [this] {
      pixels_ = painter_();
      painter_ = nullptr;
    });
    return pixels_;
  }

 private:
  std::once_flag painted_;
  Painter painter_;
  std::vector<std::uint8_t> pixels_;
};

/// An image in RGBA8 pixels, shared by everything that shows it.
struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  /// width * height * 4 bytes, rows top to bottom, for a sprite made with its pixels; empty for
  /// one painted on first use (read `pixels()`, which serves both).
  std::vector<std::uint8_t> rgba;

  /// Pixels at each edge that a sliced image keeps unstretched (the corners of a rounded rect).
  struct Border {
    int left = 0, bottom = 0, right = 0, top = 0;
  };
  Border border;

  /// Set for a sprite whose pixels are painted on first use.
  std::shared_ptr<DeferredPixels> deferred;

  /// The pixels: `rgba`, or the deferred ones, painted now if they were not yet.
  const std::vector<std::uint8_t>& pixels() const { return deferred ? deferred->get() : rgba; }
};

/// How components hold a sprite.
using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
