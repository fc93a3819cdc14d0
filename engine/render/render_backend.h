#pragma once
// What the renderer needs from a graphics API: draw a resolved frame, and read the pixels of the
// last one back (screenshots, golden-image tests).

#include <string>

#include "engine/render/render_frame.h"
#include "engine/ui/sprite.h"

namespace engine {

/// What one frame cost the graphics API.
struct RenderStats {
  /// Draw calls issued.
  int draw_calls = 0;
  /// Triangles submitted (instances times the mesh's triangles, plus particles and UI quads).
  long triangles = 0;
};

/// A graphics backend: OpenGL in a window, or headless.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  /// Short name for log lines ("headless", "OpenGL").
  virtual std::string name() const = 0;
  /// Whether the backend draws what it is given (the renderer skips building frames otherwise).
  virtual bool draws() const = 0;
  /// Draws one frame (or, headless, only counts it).
  virtual void draw(const RenderFrame& frame) = 0;
  /// Copies the last drawn frame into `out` (RGBA8, rows top to bottom). False when the backend
  /// keeps no pixels.
  virtual bool read_pixels(Sprite& out) = 0;
  /// Frames drawn (or counted) so far.
  virtual long frames() const = 0;
  /// The cost of the last drawn frame (zero for a backend that draws nothing).
  virtual RenderStats last_stats() const { return {}; }
};

}  // namespace engine
