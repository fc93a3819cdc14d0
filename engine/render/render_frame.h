#pragma once
// One frame as the renderer hands it to a graphics backend: everything resolved to plain data
// (matrices, colours, screen-space UI quads), so backends only draw and tests can read what a
// frame would show without a graphics API.

#include <array>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/glyph_cache.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_effect.h"
#include "engine/ui/sprite.h"

namespace engine {

/// One mesh to draw.
struct MeshDraw {
  PrimitiveType mesh = PrimitiveType::BOX;
  /// Object to world.
  Mat4 model{1};
  Color color = Color::white();
  bool unlit = false;
  /// The second colour and how it is laid over the base one.
  Pattern pattern = Pattern::NONE;
  Color pattern_color = Color::white();
  float pattern_scale = 4;

  /// Whether it blends over what is behind it (drawn after the opaque meshes, far to near).
  bool see_through() const { return color.a < 1 || pattern == Pattern::BLOB; }
};

/// One textured, tinted quad of the UI pass in screen pixels (origin bottom-left, y up).
struct UiQuad {
  /// Corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> corners{};
  /// Texture coordinates of the corners, (0, 0) at the texture's top-left.
  std::array<Vec2, 4> uv{};
  Color color = Color::white();
  /// The image's texture; none (and no glyph): plain colour.
  SpriteRef sprite;
  /// A text glyph whose coverage is the alpha (owned by the renderer's glyph cache).
  const GlyphCache::Glyph* glyph = nullptr;
  /// Clipping by a rect mask, in screen pixels.
  bool clipped = false;
  Rect clip_rect;
};

/// Everything one frame draws, in drawing order within each list.
struct RenderFrame {
  int width = 0;
  int height = 0;
  /// Whether a camera draws the 3D scene (otherwise the frame is cleared to black).
  bool has_camera = false;
  /// The 3D pass's resolution as a share of the frame's, in (0, 1]: below 1 the meshes and
  /// particles are drawn smaller and stretched over the screen; the UI is always drawn at the
  /// frame's own resolution.
  float render_scale = 1;
  Color clear_color = Color::black();
  Mat4 view{1};
  Mat4 projection{1};
  /// Unit direction the light travels, and its colour times intensity (black: no light).
  Vec3 light_direction{0, -1, 0};
  Color light_color = Color::black();
  Color ambient_color;
  /// Opaque meshes, then see-through ones from far to near.
  std::vector<MeshDraw> meshes;
  /// Particles, drawn after the meshes and before the UI.
  std::vector<ParticleEffect::Particle> particles;
  /// The UI over everything, bottom first.
  std::vector<UiQuad> ui;

  /// Back to an empty frame, keeping the lists' memory.
  void clear() {
    auto m = std::move(meshes);
    auto p = std::move(particles);
    auto u = std::move(ui);
    *this = RenderFrame{};
    m.clear();
    p.clear();
    u.clear();
    meshes = std::move(m);
    particles = std::move(p);
    ui = std::move(u);
  }
};

}  // namespace engine
