#pragma once
// The OpenGL backend: draws frames into the current OpenGL 3.3 core or OpenGL ES 3.0 context
// (through libepoxy). The window backend makes the context; this file never sees the window.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/render/render_backend.h"
#include "engine/render/shader_source.h"

namespace engine {

/// The graphics context cannot be used (a shader that does not compile, no context).
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Draws meshes, particles and the UI with OpenGL: meshes instanced (one call per primitive
/// and winding, see-through ones in runs), the UI from one atlas of sprites and glyphs.
class GlRenderBackend : public RenderBackend {
 public:
  /// Compiles the shaders and makes the primitive meshes in the current context; throws
  /// RenderError with a one-line reason when it cannot. The context must stay current and alive
  /// until the backend is destroyed. With a `program_dir` the linked programs are kept there
  /// and taken from there on the next start on the same driver (see ProgramCache); without one
  /// every start compiles. Programs the cache holds that the first frame need not wait for are
  /// made at their first draw; one that cannot be made then is said in the log and what needs it
  /// is drawn without it (patterned meshes in their base colour, no particles).
  explicit GlRenderBackend(GlslDialect dialect, const std::filesystem::path& program_dir = {});
  ~GlRenderBackend() override;

  std::string name() const override { return "OpenGL"; }
  bool draws() const override { return true; }
  void draw(const RenderFrame& frame) override;
  bool read_pixels(Sprite& out) override;
  long frames() const override;
  RenderStats last_stats() const override;

  /// The context's version and renderer strings, for the start-up line.
  std::string description() const;
  /// Number of sprites held (in the UI atlas or in a texture of their own).
  std::size_t texture_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
