#pragma once
// The backend of every test and headless run: it draws nothing and counts frames.

#include "engine/render/render_backend.h"

namespace engine {

/// Draws nothing; counts the frames it is given.
class HeadlessRenderBackend : public RenderBackend {
 public:
  std::string name() const override { return "headless"; }
  bool draws() const override { return false; }
  void draw(const RenderFrame& /*frame*/) override { ++frames_; }
  bool read_pixels(Sprite& /*out*/) override { return false; }
  long frames() const override { return frames_; }

 private:
  long frames_ = 0;
};

}  // namespace engine
