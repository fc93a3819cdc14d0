#pragma once
// The OpenGL backend: draws frames into the current OpenGL 3.3 core or OpenGL ES 3.0 context
// (through libepoxy). The window backend makes the context; this file never sees the window.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/render/render_backend.h"
#include "engine/render/shader_source.h"

namespace engine {

/// The graphics context cannot be used (a shader that does not compile, no context).
class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Whether an OpenGL context draws on the processor instead of a GPU: its renderer string
/// (GL_RENDERER) names a software rasteriser (Mesa's llvmpipe, softpipe or swrast, or another
/// known one), or the window says the context is not accelerated. A software driver's fill costs
/// it about as much per pixel as stretching a smaller picture over the screen, so a render scale
/// below 1 saves nothing there.
bool software_renderer(std::string_view renderer, bool accelerated = true);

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
  ///
  /// `accelerated` is what the window says of its context (false: drawn in software, whatever
  /// the renderer's name).
  explicit GlRenderBackend(GlslDialect dialect, const std::filesystem::path& program_dir = {},
                           bool accelerated = true);
  ~GlRenderBackend() override;

  std::string name() const override { return "OpenGL"; }
  bool draws() const override { return true; }
  void draw(const RenderFrame& frame) override;
  bool read_pixels(Sprite& out) override;
  long frames() const override;
  RenderStats last_stats() const override;

  /// The context's version and renderer strings, for the start-up line.
  std::string description() const;
  /// Whether the context draws in software (see software_renderer). There a render scale below 1
  /// is drawn at full resolution instead (said once in the log), unless `stretch_in_software`.
  bool software() const;
  /// Draws a render scale below 1 as asked even on a software renderer (to test and time the
  /// stretch on a machine without a GPU).
  void set_stretch_in_software(bool stretch);
  /// The render scale the last frame's 3D pass was drawn at (1 without a camera).
  float drawn_render_scale() const;
  /// Number of sprites held (in the UI atlas or in a texture of their own).
  std::size_t texture_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
