#include "engine/render/gl_render_backend.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl_library.h"
#include "engine/render/gl_program_builder.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/gl_ui_atlas.h"
#include "engine/render/program_cache.h"

// The drawing half of the OpenGL backend. Its other jobs live beside it: the GLSL sources and
// their attribute table (gl_shaders), building programs and keeping them in the cache
// (gl_program_builder), and the UI atlas (gl_ui_atlas).

namespace engine {

namespace {

using gl::Attribute;
using gl::Instance;
using gl::ProgramBuilder;

constexpr int kMeshKinds = static_cast<int>(std::size(kPrimitiveTypes));
// Each primitive at each level of detail is a mesh of its own on the GPU.
constexpr int kGpuMeshes = kMeshKinds * kDetailLevels;

// How far (in pixels) a coarser mesh's outline may fall inside the full one's before the full one
// is drawn: under half a pixel an edge moves by at most one pixel's coverage.
constexpr float kOutlineErrorPixels = 0.4f;
// Farther than kNearDistance in front of the eye (beyond the menu's preview, 9.4 from its camera,
// and the racers beside the player) the outline may err by more: there racers and their details
// are small, in motion, and a third fewer triangles there saves a software driver a tenth of
// the race frame.
constexpr float kNearDistance = 12;
constexpr float kFarOutlineErrorPixels = 0.75f;

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

struct ParticleVertex {
  float x, y, z, cx, cy, size, r, g, b, a;
};

/// The mesh programs: round surfaces lit per pixel, patterned ones (per pixel too), and
/// flat-faced ones without a pattern, lit once per face.
enum MeshShading { PER_PIXEL = 0, PATTERNED = 1, PER_FACE = 2 };
constexpr int kMeshShadings = 3;

/// What opaque meshes are grouped by, one call each: the mesh (a primitive at a level of
/// detail, `gpu_mesh`), whether it is seen mirrored (wound the other way round) and the program
/// it needs; as one number, so the groups can be walked in order.
struct BatchKind {
  int mesh;
  bool mirrored;
  MeshShading shading;
  int key() const { return (mesh * 2 + (mirrored ? 1 : 0)) * kMeshShadings + shading; }
  static BatchKind of_key(int key) {
    const int shape = key / kMeshShadings;
    return {shape / 2, (shape & 1) != 0, static_cast<MeshShading>(key % kMeshShadings)};
  }
};

/// The GPU mesh of a primitive at a level of detail.
int gpu_mesh(PrimitiveType type, int level) {
  return static_cast<int>(type) * kDetailLevels + level;
}

/// The six planes of a view-projection's frustum (left, right, bottom, top, near, far), each as
/// a normal pointing inwards and an offset, so a point p is inside when dot(n, p) + w >= 0.
std::array<glm::vec4, 6> frustum_planes(const Mat4& vp) {
  const glm::mat4 t = glm::transpose(vp);  // rows of vp as columns
  std::array<glm::vec4, 6> planes{t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                  t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (glm::vec4& p : planes) {
    const float n = glm::length(glm::vec3(p));
    if (n > 0) p /= n;
  }
  return planes;
}

/// Where a mesh is seen from: its place in the frame's order, the batch it joins and how far in
/// front of the eye it is (eye-space z: greater is nearer).
struct Placed {
  int key;
  float depth;
  std::size_t index;
};

// A run of instances of one kind drawn by one call.
struct MeshBatch {
  BatchKind kind;
  bool see_through;
  std::size_t first, count;
};

// Plain colour quads of at least this many pixels are drawn from the white texture rather than
// a page's white corner (see build_ui_vertices): the call that costs is paid back many times.
constexpr float kLargePlainQuad = 256 * 256;

/// The area of a quad in pixels.
float quad_area(const UiQuad& q) {
  const Vec2 d1 = q.corners[2] - q.corners[0], d2 = q.corners[3] - q.corners[1];
  return 0.5f * std::abs(d1.x * d2.y - d1.y * d2.x);
}

// A batch of UI vertices sharing a texture and a clip.
struct UiBatch {
  GLuint texture;
  bool clipped;
  Rect clip;
  GLint first;
  GLsizei count;
};

}  // namespace

struct GlRenderBackend::Impl {
  // The mesh programs, by MeshShading.
  struct MeshProgram {
    GLuint program = 0;
    GLint view_projection = -1, to_light = -1, light_color = -1, ambient = -1;
  };
  MeshProgram mesh_programs[kMeshShadings];
  GLuint particle_program = 0, ui_program = 0;
  GLint p_view = -1, p_projection = -1;
  // Programs the first frame need not wait for, made when a frame first draws with them.
  GlslDialect dialect = GlslDialect::GLSL_330_CORE;
  ProgramCache program_cache;
  std::vector<ProgramBuilder::Later> later;
  GLint u_screen_size = -1, u_texture = -1;
  std::array<GpuMesh, kGpuMeshes> meshes;
  GLuint instance_vbo = 0;
  GLuint ui_vao = 0, ui_vbo = 0, particle_vao = 0, particle_vbo = 0;
  GLuint white = 0;
  gl::GlUiAtlas atlas;

  // Scratch lists kept between frames, so a steady frame allocates nothing.
  std::vector<Instance> instances;
  std::vector<MeshBatch> batches;
  std::vector<Placed> order;
  std::vector<UiVertex> ui_vertices;
  std::vector<UiBatch> ui_batches;
  std::vector<ParticleVertex> particle_vertices;

  GLsync fence = nullptr;
  // The screen's size, and the 3D pass's (smaller under a render scale below 1).
  int width = 0, height = 0;
  int pass_width = 0, pass_height = 0;
  // Where a scaled 3D pass is drawn before it is stretched over the screen (made on first use),
  // and the screen's own framebuffer (not always 0).
  GLuint scene_fbo = 0, scene_color = 0, scene_depth = 0;
  int scene_fbo_width = 0, scene_fbo_height = 0;
  bool scene_fbo_failed = false;
  GLint screen_fbo = 0;
  // A software renderer draws a render scale below 1 at full resolution (said once) unless told
  // to stretch anyway.
  std::string renderer;  // GL_RENDERER
  bool software = false, stretch_in_software = false, said_full_resolution = false;
  float drawn_scale = 1;
  long frames = 0;
  RenderStats stats;

  /// True when `program` can be drawn with, making it first if it was left for later; false
  /// (said once in the log) when it cannot be made.
  bool ready(GLuint& program);
  /// Finds the uniforms of the programs made so far.
  void locate_uniforms();
  void upload_mesh(PrimitiveType type, int level);
  /// Compiles (or takes from the cache) the programs the first frame needs, and leaves the
  /// others for their first draw.
  void build_programs();
  /// The primitive meshes, the instance, UI and particle buffers and the white texture.
  void make_buffers();
  /// Makes the scaled 3D pass's framebuffer `w` x `h` and binds it; false (said once in the
  /// log) when the driver cannot make one, and the pass is drawn at full resolution.
  bool bind_scene_target(int w, int h);
  /// Stretches the scaled 3D pass over the screen and binds the screen again.
  void present_scene();
  void draw_meshes(const RenderFrame& f);
  /// The frame's meshes as instances, in batches of one kind (opaque ones grouped, see-through
  /// ones in their far-to-near order).
  void batch_meshes(const RenderFrame& f);
  /// Draws the batches, one instanced call each.
  void submit_meshes(const RenderFrame& f);
  void draw_particles(const RenderFrame& f);
  void draw_ui(const RenderFrame& f);
  /// The frame's UI quads as vertices, in batches of one texture and clip.
  void build_ui_vertices(const RenderFrame& f);
  /// Draws the UI batches.
  void submit_ui(const RenderFrame& f);
  void release();
};

bool GlRenderBackend::Impl::ready(GLuint& program) {
  if (program) return true;
  auto it = std::find_if(later.begin(), later.end(),
                         [&](const ProgramBuilder::Later& l) { return l.out == &program; });
  if (it == later.end()) return false;  // could not be made before either
  ProgramBuilder::Later waiting = std::move(*it);
  later.erase(it);
  try {
    program = ProgramBuilder::make_later(waiting, dialect, program_cache);
  } catch (const RenderError& e) {
    log().error(std::string("Renderer: ") + e.what() + "; what needs it is drawn without it");
    return false;
  }
  locate_uniforms();
  return true;
}

void GlRenderBackend::Impl::locate_uniforms() {
  // A program not made yet has none (and asking for them would be an OpenGL error).
  auto at = [](GLuint program, const char* name) {
    return program ? glGetUniformLocation(program, name) : -1;
  };
  for (MeshProgram& p : mesh_programs) {
    p.view_projection = at(p.program, "u_view_projection");
    p.to_light = at(p.program, "u_to_light");
    p.light_color = at(p.program, "u_light_color");
    p.ambient = at(p.program, "u_ambient");
  }
  p_view = at(particle_program, "u_view");
  p_projection = at(particle_program, "u_projection");
  u_screen_size = at(ui_program, "u_screen_size");
  u_texture = at(ui_program, "u_texture");
}

void GlRenderBackend::Impl::upload_mesh(PrimitiveType type, int level) {
  const Mesh& m = Mesh::primitive(type, level);
  GpuMesh& g = meshes[static_cast<std::size_t>(gpu_mesh(type, level))];
  std::vector<float> interleaved;
  interleaved.reserve(m.positions.size() * 6);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3 p = m.positions[i], n = m.normals[i];
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
               interleaved.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  // The per-instance attributes advance once per instance; their pointers are set per batch.
  for (const gl::InstanceAttribute& a : gl::kMeshInstanceAttributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribDivisor(a.location, 1);
  }
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
}

void GlRenderBackend::Impl::draw_meshes(const RenderFrame& f) {
  batch_meshes(f);
  if (!instances.empty()) submit_meshes(f);
}

void GlRenderBackend::Impl::batch_meshes(const RenderFrame& f) {
  // Meshes wind counter-clockwise about their outward normals; every mirror on the way to the
  // screen turns that round. The view itself is one (our world is left-handed, the eye space
  // right-handed), and so is a negative scale.
  const bool view_mirrors = glm::determinant(glm::mat3(f.view)) < 0;
  const Mat4 vp = f.projection * f.view;
  const std::array<glm::vec4, 6> planes = frustum_planes(vp);
  const glm::vec4 w_row = glm::transpose(vp)[3];
  // Pixels per world unit at a clip-space w of 1 (the larger of the two axes').
  const float pixels_at_unit_w =
      std::max(std::abs(f.projection[0][0]) * static_cast<float>(pass_width),
               std::abs(f.projection[1][1]) * static_cast<float>(pass_height)) /
      2;

  instances.clear();
  batches.clear();
  order.clear();
  // Every primitive fits in a sphere about its origin: what lies wholly outside the view is
  // not drawn, and what is seen small is drawn with a coarser mesh of the same shape.
  auto place = [&](std::size_t i) {
    const MeshDraw& d = f.meshes[i];
    const glm::mat3 axes(d.model);
    const float scale = std::sqrt(std::max(
        {glm::dot(axes[0], axes[0]), glm::dot(axes[1], axes[1]), glm::dot(axes[2], axes[2])}));
    const glm::vec4 centre = d.model[3];
    const float radius = Mesh::primitive(d.mesh).bounding_radius * scale;
    for (const glm::vec4& p : planes)
      if (glm::dot(p, centre) < -radius) return;
    const float w = glm::dot(w_row, centre);
    // An object around the eye (or behind it) is drawn in full.
    const float error = w > kNearDistance ? kFarOutlineErrorPixels : kOutlineErrorPixels;
    const int level =
        w > radius ? Mesh::detail_for(d.mesh, scale * pixels_at_unit_w / w, error) : 0;
    const bool mirrored = (glm::determinant(axes) < 0) != view_mirrors;
    const MeshShading shading = d.pattern != Pattern::NONE                   ? PATTERNED
                                : Mesh::primitive(d.mesh).outline_error <= 0 ? PER_FACE
                                                                             : PER_PIXEL;
    const BatchKind kind{gpu_mesh(d.mesh, level), mirrored, shading};
    order.push_back({kind.key(), (f.view * centre).z, i});
  };
  // Opaque meshes in any order (the depth test sorts them out): grouped by mesh and winding,
  // near to far inside a call, so the depth test rejects hidden pixels before they are shaded.
  // See-through ones keep their far-to-near order: only neighbours of one kind share a call.
  std::size_t opaque = 0;
  while (opaque < f.meshes.size() && !f.meshes[opaque].see_through()) ++opaque;
  for (std::size_t i = 0; i < opaque; ++i) place(i);
  std::sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
  });
  for (std::size_t i = opaque; i < f.meshes.size(); ++i) place(i);

  for (const Placed& p : order) {
    const MeshDraw& d = f.meshes[p.index];
    const BatchKind kind = BatchKind::of_key(p.key);
    const bool see_through = d.see_through();
    const MeshBatch* last = batches.empty() ? nullptr : &batches.back();
    if (!last || last->kind.key() != kind.key() || last->see_through != see_through)
      batches.push_back({kind, see_through, instances.size(), 0});
    ++batches.back().count;
    Instance in;
    std::copy_n(glm::value_ptr(d.model), 16, in.model);
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    std::copy_n(glm::value_ptr(normal), 9, in.normal);
    in.color[0] = d.color.r, in.color[1] = d.color.g, in.color[2] = d.color.b;
    in.color[3] = d.color.a;
    in.pattern_color[0] = d.pattern_color.r, in.pattern_color[1] = d.pattern_color.g;
    in.pattern_color[2] = d.pattern_color.b, in.pattern_color[3] = d.pattern_color.a;
    in.params[0] = static_cast<float>(d.pattern);
    in.params[1] = d.pattern_scale;
    in.params[2] = d.unlit ? 1.0f : 0.0f;
    in.params[3] = 0;
    instances.push_back(in);
  }
}

void GlRenderBackend::Impl::submit_meshes(const RenderFrame& f) {
  const Mat4 vp = f.projection * f.view;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const Vec3 to_light = -normalized(f.light_direction);
  // Without the patterned program (it could not be made) patterned meshes show their base colour.
  const bool patterns =
      std::any_of(batches.begin(), batches.end(),
                  [](const MeshBatch& b) { return b.kind.shading == PATTERNED; }) &&
      ready(mesh_programs[PATTERNED].program);
  // Flat faces lit per pixel look the same as lit per face, and the first frame draws them so: a
  // software driver builds a triangle-setup routine at the first draw of each program's shape of
  // fragment inputs (and keeps none between runs), and the UI's shares the per-pixel program's
  // (see gl_shaders), so the first frame waits for one routine instead of two.
  const bool per_face = frames > 0 && mesh_programs[PER_FACE].program;
  for (const MeshProgram& p : mesh_programs) {
    if (!p.program) continue;
    glUseProgram(p.program);
    glUniformMatrix4fv(p.view_projection, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3f(p.to_light, to_light.x, to_light.y, to_light.z);
    glUniform3f(p.light_color, f.light_color.r, f.light_color.g, f.light_color.b);
    glUniform3f(p.ambient, f.ambient_color.r, f.ambient_color.g, f.ambient_color.b);
  }
  int program = -1;
  glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
               instances.data(), GL_STREAM_DRAW);

  bool blending = false;
  for (const MeshBatch& b : batches) {
    if (b.see_through != blending) {
      blending = b.see_through;
      if (blending) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    const bool stand_in =
        (b.kind.shading == PATTERNED && !patterns) || (b.kind.shading == PER_FACE && !per_face);
    const int wanted = stand_in ? PER_PIXEL : b.kind.shading;
    if (program != wanted) {
      program = wanted;
      glUseProgram(mesh_programs[program].program);
    }
    glFrontFace(b.kind.mirrored ? GL_CW : GL_CCW);
    const GpuMesh& g = meshes[static_cast<std::size_t>(b.kind.mesh)];
    glBindVertexArray(g.vao);
    const GLsizei stride = sizeof(Instance);
    const std::size_t base = b.first * sizeof(Instance);
    auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (const gl::InstanceAttribute& a : gl::kMeshInstanceAttributes)
      glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride, at(a.offset));
    glDrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.count));
    ++stats.draw_calls;
    stats.triangles += static_cast<long>(g.count / 3) * static_cast<long>(b.count);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderBackend::Impl::draw_particles(const RenderFrame& f) {
  if (f.particles.empty() || !ready(particle_program)) return;
  particle_vertices.clear();
  static constexpr float kCorners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                           {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
  for (const ParticleEffect::Particle& p : f.particles)
    for (const auto& c : kCorners)
      particle_vertices.push_back({p.position.x, p.position.y, p.position.z, c[0], c[1], p.size,
                                   p.color.r, p.color.g, p.color.b, p.color.a});
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glUseProgram(particle_program);
  glUniformMatrix4fv(p_view, 1, GL_FALSE, glm::value_ptr(f.view));
  glUniformMatrix4fv(p_projection, 1, GL_FALSE, glm::value_ptr(f.projection));
  glBindVertexArray(particle_vao);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(particle_vertices.size() * sizeof(ParticleVertex)),
               particle_vertices.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particle_vertices.size()));
  ++stats.draw_calls;
  stats.triangles += static_cast<long>(f.particles.size()) * 2;
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderBackend::Impl::draw_ui(const RenderFrame& f) {
  if (f.ui.empty()) return;
  atlas.make_resident(f.ui);
  build_ui_vertices(f);
  if (!ui_vertices.empty()) submit_ui(f);
}

void GlRenderBackend::Impl::build_ui_vertices(const RenderFrame& f) {
  ui_vertices.clear();
  ui_batches.clear();
  for (const UiQuad& q : f.ui) {
    // Invisible quads (touch areas, hidden panels' backdrops) would only cost fill.
    if (q.color.a <= 0) continue;
    GLuint texture = white;
    std::array<Vec2, 4> uv = q.uv;
    const gl::AtlasSlot* slot = nullptr;
    if (q.glyph) {
      slot = atlas.glyph(q.glyph->id);
      if (!slot) continue;  // left out of a full atlas
    } else if (gl::drawable(q.sprite)) {
      const gl::GlUiAtlas::SpriteEntry* e = atlas.sprite_entry(q.sprite);
      if (!e) continue;  // left out of a full atlas
      if (e->in_atlas)
        slot = &e->slot;
      else
        texture = e->texture;
    } else if (ui_batches.empty() || ui_batches.back().texture != white) {
      // Plain colour: the opaque white corner of the page in use keeps a small quad in the batch.
      // A large one (a backdrop, a fade over the screen) takes the 1 x 1 white texture, whose one
      // texel a software driver samples for less than the page's filtered corner, for the same
      // colour (the corner is a block of white texels): a fifth of the main menu's fill.
      GLuint page = ui_batches.empty() ? 0 : ui_batches.back().texture;
      Vec2 corner;
      if (quad_area(q) < kLargePlainQuad && atlas.white_texel(page, corner)) {
        texture = page;
        uv.fill(corner);
      }
    }
    if (slot) {
      texture = atlas.page(slot->page);
      for (Vec2& t : uv) t = atlas.uv_in(*slot, t);
    }
    if (ui_batches.empty() || ui_batches.back().texture != texture ||
        ui_batches.back().clipped != q.clipped ||
        (q.clipped && !(ui_batches.back().clip == q.clip_rect)))
      ui_batches.push_back(
          {texture, q.clipped, q.clip_rect, static_cast<GLint>(ui_vertices.size()), 0});
    const Color c = q.color;
    for (int i : {0, 1, 2, 0, 2, 3})
      ui_vertices.push_back({q.corners[i].x, q.corners[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
    ui_batches.back().count += 6;
  }
}

void GlRenderBackend::Impl::submit_ui(const RenderFrame& f) {
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glUseProgram(ui_program);
  glUniform2f(u_screen_size, static_cast<float>(f.width), static_cast<float>(f.height));
  glUniform1i(u_texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vertices.size() * sizeof(UiVertex)),
               ui_vertices.data(), GL_STREAM_DRAW);
  for (const UiBatch& b : ui_batches) {
    if (b.clipped) {
      glEnable(GL_SCISSOR_TEST);
      const float x0 = std::floor(b.clip.x), y0 = std::floor(b.clip.y);
      const float x1 = std::ceil(b.clip.x_max()), y1 = std::ceil(b.clip.y_max());
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0),
                static_cast<GLsizei>(std::max(0.0f, x1 - x0)),
                static_cast<GLsizei>(std::max(0.0f, y1 - y0)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    ++stats.draw_calls;
    stats.triangles += b.count / 3;
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

bool GlRenderBackend::Impl::bind_scene_target(int w, int h) {
  if (scene_fbo_failed) return false;
  if (!scene_fbo) {
    glGenFramebuffers(1, &scene_fbo);
    glGenTextures(1, &scene_color);
    glGenRenderbuffers(1, &scene_depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
  if (w != scene_fbo_width || h != scene_fbo_height) {
    glBindTexture(GL_TEXTURE_2D, scene_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_depth);
    scene_fbo_width = w;
    scene_fbo_height = h;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log().error("Renderer: no framebuffer for a scaled 3D pass; it is drawn at full resolution");
      scene_fbo_failed = true;
      glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen_fbo));
      return false;
    }
  }
  return true;
}

void GlRenderBackend::Impl::present_scene() {
  // One quad over the screen through the UI's program, filtered: cheaper on a software driver
  // than a scaled blit. The texture's rows run bottom to top, as the screen's do.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen_fbo));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glUseProgram(ui_program);
  glUniform2f(u_screen_size, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(u_texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene_color);
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  const UiVertex quad[6] = {{0, 0, 0, 0, 1, 1, 1, 1}, {w, 0, 1, 0, 1, 1, 1, 1},
                            {w, h, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1},
                            {w, h, 1, 1, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 1}};
  glBindVertexArray(ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  ++stats.draw_calls;
  stats.triangles += 2;
}

void GlRenderBackend::Impl::release() {
  if (fence) glDeleteSync(fence);
  glDeleteFramebuffers(1, &scene_fbo);
  glDeleteTextures(1, &scene_color);
  glDeleteRenderbuffers(1, &scene_depth);
  for (GpuMesh& g : meshes) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
  }
  glDeleteBuffers(1, &instance_vbo);
  glDeleteBuffers(1, &ui_vbo);
  glDeleteVertexArrays(1, &ui_vao);
  glDeleteBuffers(1, &particle_vbo);
  glDeleteVertexArrays(1, &particle_vao);
  glDeleteTextures(1, &white);
  for (const MeshProgram& p : mesh_programs) glDeleteProgram(p.program);
  glDeleteProgram(particle_program);
  glDeleteProgram(ui_program);
}

void GlRenderBackend::Impl::build_programs() {
  // The patterned meshes' and the particles' programs wait for their first draw: the first
  // frame (a menu) shows neither.
  const std::string per_pixel = gl::mesh_fragment(), patterned = gl::patterned_mesh_fragment();
  const std::string vertex = gl::mesh_vertex(), flat_vertex = gl::flat_mesh_vertex();
  ProgramBuilder build(dialect, program_cache);
  using When = ProgramBuilder::When;
  const std::vector<Attribute> mesh_attributes = gl::mesh_attributes();
  build.program(vertex.c_str(), per_pixel.c_str(), "mesh", mesh_attributes,
                mesh_programs[PER_PIXEL].program);
  build.program(vertex.c_str(), patterned.c_str(), "patterned mesh", mesh_attributes,
                mesh_programs[PATTERNED].program, When::FIRST_DRAW);
  build.program(flat_vertex.c_str(), gl::kFlatMeshFragment, "flat mesh", mesh_attributes,
                mesh_programs[PER_FACE].program);
  build.program(gl::kParticleVertex, gl::kParticleFragment, "particle",
                {{0, "a_position"}, {1, "a_corner"}, {2, "a_size"}, {3, "a_color"}},
                particle_program, When::FIRST_DRAW);
  build.program(gl::kUiVertex, gl::kUiFragment, "UI",
                {{0, "a_position"}, {1, "a_uv"}, {2, "a_color"}}, ui_program);
  later = build.finish();
}

void GlRenderBackend::Impl::make_buffers() {
  for (PrimitiveType t : kPrimitiveTypes)
    for (int level = 0; level < kDetailLevels; ++level) upload_mesh(t, level);
  glGenBuffers(1, &instance_vbo);

  glGenVertexArrays(1, &ui_vao);
  glBindVertexArray(ui_vao);
  glGenBuffers(1, &ui_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(4 * sizeof(float)));

  // Room for a busy race's meshes and their batches (each detail level of a mesh is a batch of
  // its own), so a frame where more of them show at once does not allocate.
  instances.reserve(4096);
  order.reserve(4096);
  batches.reserve(512);
  // Room for a busy frame's particles (six corners each), so a burst does not allocate.
  particle_vertices.reserve(std::size_t{6} * 1024);
  glGenVertexArrays(1, &particle_vao);
  glBindVertexArray(particle_vao);
  glGenBuffers(1, &particle_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, particle_vbo);
  const GLsizei stride = sizeof(ParticleVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(5 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(6 * sizeof(float)));
  glBindVertexArray(0);

  glGenTextures(1, &white);
  glBindTexture(GL_TEXTURE_2D, white);
  const std::uint8_t white_pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white_pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

bool software_renderer(std::string_view renderer, bool accelerated) {
  if (!accelerated) return true;
  // Mesa's (llvmpipe, softpipe, swrast and its old "Software Rasterizer"), the browsers' and
  // Windows' and macOS's own.
  static constexpr std::string_view kSoftware[] = {"llvmpipe",
                                                   "softpipe",
                                                   "swrast",
                                                   "software rasterizer",
                                                   "swiftshader",
                                                   "gdi generic",
                                                   "microsoft basic render",
                                                   "apple software renderer"};
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(std::begin(kSoftware), std::end(kSoftware),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

GlRenderBackend::GlRenderBackend(GlslDialect dialect, const std::filesystem::path& program_dir,
                                 bool accelerated)
    : impl_(std::make_unique<Impl>()) {
  Impl& g = *impl_;
#ifndef __EMSCRIPTEN__
  if (!gl::gl_library().error.empty()) throw RenderError(gl::gl_library().error);
#endif
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!glGetString(GL_VERSION) || !renderer) throw RenderError("no current OpenGL context");
  g.renderer = renderer;
  g.software = software_renderer(g.renderer, accelerated);
  g.dialect = dialect;
  g.program_cache = ProgramCache(program_dir);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &g.screen_fbo);
  g.build_programs();
  g.locate_uniforms();
  g.make_buffers();
  // Straight (not premultiplied) alpha everywhere; the destination alpha stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

GlRenderBackend::~GlRenderBackend() {
  impl_->release();
}

void GlRenderBackend::draw(const RenderFrame& frame) {
  Impl& g = *impl_;
  // The driver may queue whole frames ahead of the GPU (offscreen, nothing ever waits for a
  // display): wait for the previous frame to finish before giving it another, so at most one
  // frame is in flight and its memory stays bounded.
  if (g.fence) {
    glClientWaitSync(g.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(g.fence);
    g.fence = nullptr;
  }
  g.stats = {};
  g.width = std::max(frame.width, 1);
  g.height = std::max(frame.height, 1);
  g.atlas.drop_dead_sprites();
  // Under a render scale the 3D pass has a framebuffer of its own, which then covers the screen.
  float scale =
      frame.has_camera && frame.render_scale > 0 && frame.render_scale < 1 ? frame.render_scale : 1;
  if (scale < 1 && g.software && !g.stretch_in_software) {
    if (!g.said_full_resolution) {
      char line[256];
      std::snprintf(line, sizeof line,
                    "Renderer: render scale %.2f drawn at full resolution: %s draws in software, "
                    "where stretching a smaller 3D view over the screen costs more than it saves",
                    static_cast<double>(scale), g.renderer.c_str());
      log().warning(line);
      g.said_full_resolution = true;
    }
    scale = 1;
  }
  g.pass_width = std::max(1, static_cast<int>(std::lround(static_cast<float>(g.width) * scale)));
  g.pass_height = std::max(1, static_cast<int>(std::lround(static_cast<float>(g.height) * scale)));
  const bool scaled = (g.pass_width < g.width || g.pass_height < g.height) &&
                      g.bind_scene_target(g.pass_width, g.pass_height);
  if (!scaled) {
    g.pass_width = g.width;
    g.pass_height = g.height;
  }
  g.drawn_scale = scaled ? scale : 1;
  glViewport(0, 0, g.pass_width, g.pass_height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color c = frame.has_camera ? frame.clear_color : Color::black();
  glClearColor(c.r, c.g, c.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame.has_camera) {
    g.draw_meshes(frame);
    g.draw_particles(frame);
  }
  if (scaled) g.present_scene();
  g.draw_ui(frame);
  g.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  ++g.frames;
}

bool GlRenderBackend::read_pixels(Sprite& out) {
  const Impl& g = *impl_;
  if (g.frames == 0) return false;
  out.width = g.width;
  out.height = g.height;
  const auto row = static_cast<std::size_t>(g.width) * 4;
  std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(g.height));
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not this read's
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  out.rgba.resize(bottom_up.size());
  // OpenGL's rows run bottom to top; images run top to bottom.
  for (int y = 0; y < g.height; ++y)
    std::copy_n(bottom_up.data() + static_cast<std::size_t>(g.height - 1 - y) * row, row,
                out.rgba.data() + static_cast<std::size_t>(y) * row);
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

long GlRenderBackend::frames() const {
  return impl_->frames;
}

RenderStats GlRenderBackend::last_stats() const {
  return impl_->stats;
}

std::string GlRenderBackend::description() const {
  auto str = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

bool GlRenderBackend::software() const {
  return impl_->software;
}

void GlRenderBackend::set_stretch_in_software(bool stretch) {
  impl_->stretch_in_software = stretch;
}

float GlRenderBackend::drawn_render_scale() const {
  return impl_->drawn_scale;
}

std::size_t GlRenderBackend::texture_count() const {
  return impl_->atlas.sprite_count();
}

}  // namespace engine
