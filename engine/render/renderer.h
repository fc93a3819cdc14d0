#pragma once
// The renderer: in the render step it resolves the scene into a frame (the top camera's view of
// the mesh renderers under the first directional light, the particles, then the UI's draw list)
// and hands it to its backend. Headless it only counts frames.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/glyph_cache.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_frame.h"
#include "engine/scene/scene_service.h"

namespace engine {

/// Draws the scene once per frame through a backend (headless unless one is set).
class Renderer : public SceneService {
 public:
  /// Makes sure the UI service exists first, so the UI's draw list is built before the frame.
  explicit Renderer(Scene& scene);
  ~Renderer() override;

  /// Colour of the light that reaches every surface from all sides.
  Color ambient_color{0.42f, 0.45f, 0.52f, 1};
  /// The resolution of the 3D pass against the screen's, from `kMinRenderScale` to 1 (the UI
  /// always has the screen's own): below 1 the 3D view is drawn smaller and stretched over the
  /// screen, which saves a GPU's fill on a large screen. On a software driver the filtered
  /// stretch costs more than it saves (~9 ns a screen pixel on llvmpipe): the OpenGL backend
  /// draws at full resolution there (GlRenderBackend::software), and full resolution is the
  /// default.
  float render_scale = 1;
  static constexpr float kMinRenderScale = 0.25f;
  /// The render scale frames ask for: the setting kept within its range (1 when unset); the
  /// backend may draw them at full resolution instead.
  float effective_render_scale() const;

  /// Replaces the backend (null: headless again). The old backend is destroyed at once.
  void set_backend(std::unique_ptr<RenderBackend> backend);
  /// The backend in use.
  RenderBackend& backend() { return *backend_; }
  /// Frames given to the backend so far.
  long frame_count() const { return backend_->frames(); }

  /// Resolves the scene as it is now into a frame (what the render step draws).
  const RenderFrame& build_frame();
  /// The frame the last render step built (empty while the backend is headless).
  const RenderFrame& last_frame() const { return frame_; }
  /// Writes the last drawn frame as a PNG. False, with one log line naming the file, when the
  /// backend keeps no pixels or the file cannot be written.
  bool save_screenshot(const std::string& path);

  /// Step 8: builds the frame (when the backend draws) and draws it.
  void render() override;

 private:
  void add_meshes(Vec3 eye, int culling_mask);
  void add_particles();
  void add_ui();

  std::unique_ptr<RenderBackend> backend_;
  RenderFrame frame_;
  struct SeeThrough {
    float distance;
    std::size_t order;
    MeshDraw draw;
  };
  std::vector<SeeThrough> see_through_;  // kept between frames: no allocation
  GlyphCache glyphs_;
};

}  // namespace engine
