#include "engine/render/gl_render_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

// -- shaders: bodies inside the GLSL ES 3.00 subset (no layout qualifiers, float literals with a
// point, texture() only); the version line comes from compose_shader.

constexpr const char* kMeshVertex = R"(
in vec3 a_position;
in vec3 a_normal;
uniform mat4 u_model;
uniform mat4 u_view_projection;
uniform mat3 u_normal_matrix;
out vec3 v_normal;
void main() {
  v_normal = u_normal_matrix * a_normal;
  gl_Position = u_view_projection * (u_model * vec4(a_position, 1.0));
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 v_normal;
uniform vec4 u_color;
uniform vec3 u_to_light;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform float u_unlit;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, u_to_light), 0.0);
  // A little more ambient from above than from below reads as sky and ground.
  vec3 ambient = u_ambient * (0.8 + 0.2 * n.y);
  vec3 lit = u_color.rgb * (ambient + u_light_color * diffuse);
  o_color = vec4(mix(lit, u_color.rgb, u_unlit), u_color.a);
}
)";

constexpr const char* kParticleVertex = R"(
in vec3 a_position;
in vec2 a_corner;
in float a_size;
in vec4 a_color;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec2 v_corner;
out vec4 v_color;
void main() {
  vec4 eye = u_view * vec4(a_position, 1.0);
  eye.xy += a_corner * a_size;
  gl_Position = u_projection * eye;
  v_corner = a_corner;
  v_color = a_color;
}
)";

constexpr const char* kParticleFragment = R"(
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float edge = clamp((1.0 - length(v_corner) * 2.0) * 4.0, 0.0, 1.0);
  if (edge <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * edge);
}
)";

constexpr const char* kUiVertex = R"(
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec2 u_screen_size;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_position / u_screen_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform float u_coverage;
out vec4 o_color;
void main() {
  vec4 t = texture(u_texture, v_uv);
  // Glyph atlases hold coverage in the red channel: white, with the coverage as alpha.
  t = mix(t, vec4(1.0, 1.0, 1.0, t.r), u_coverage);
  o_color = t * v_color;
}
)";

constexpr int kAtlasSize = 1024;
constexpr std::size_t kMaxAtlasPages = 4;

struct Attribute {
  GLuint location;
  const char* name;
};

GLuint compile(GLenum stage, GlslDialect dialect, const char* body, const char* what) {
  const std::string src = compose_shader(dialect, body);
  const char* text = src.c_str();
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    glDeleteShader(s);
    std::string line = info;
    std::replace(line.begin(), line.end(), '\n', ' ');
    throw RenderError(std::string("the ") + what + " shader does not compile: " + line);
  }
  return s;
}

GLuint link(GlslDialect dialect, const char* vs, const char* fs, const char* what,
            std::initializer_list<Attribute> attributes) {
  const GLuint v = compile(GL_VERTEX_SHADER, dialect, vs, what);
  GLuint f = 0;
  try {
    f = compile(GL_FRAGMENT_SHADER, dialect, fs, what);
  } catch (...) {
    glDeleteShader(v);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  for (const Attribute& a : attributes) glBindAttribLocation(p, a.location, a.name);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(p, sizeof info, nullptr, info);
    glDeleteProgram(p);
    std::string line = info;
    std::replace(line.begin(), line.end(), '\n', ' ');
    throw RenderError(std::string("the ") + what + " shaders do not link: " + line);
  }
  return p;
}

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

struct AtlasSlot {
  std::size_t page;
  int x, y, w, h;
};

}  // namespace

struct GlRenderBackend::Impl {
  GLuint mesh_program = 0, particle_program = 0, ui_program = 0;
  GLint m_model = -1, m_view_projection = -1, m_normal_matrix = -1, m_color = -1, m_to_light = -1,
        m_light_color = -1, m_ambient = -1, m_unlit = -1;
  GLint p_view = -1, p_projection = -1;
  GLint u_screen_size = -1, u_texture = -1, u_coverage = -1;
  GpuMesh meshes[4];
  GLuint ui_vao = 0, ui_vbo = 0, particle_vao = 0, particle_vbo = 0;
  GLuint white = 0;

  struct SpriteTexture {
    std::weak_ptr<const Sprite> sprite;
    GLuint texture;
  };
  std::unordered_map<const Sprite*, SpriteTexture> sprites;

  std::vector<GLuint> pages;
  std::unordered_map<std::uint64_t, AtlasSlot> slots;
  int pen_x = 0, pen_y = 0, shelf = 0;  // packing cursor on the last page
  bool atlas_warned = false;

  std::vector<UiVertex> ui_vertices;
  std::vector<ParticleVertex> particle_vertices;
  int width = 0, height = 0;
  long frames = 0;

  void upload_mesh(PrimitiveType type);
  GLuint texture_for(const SpriteRef& sprite);
  void drop_dead_sprites();
  GLuint new_page();
  bool place(const GlyphCache::Glyph& g);
  void make_glyphs_resident(const std::vector<UiQuad>& quads);
  void draw_meshes(const RenderFrame& f);
  void draw_particles(const RenderFrame& f);
  void draw_ui(const RenderFrame& f);
  void release();
};

void GlRenderBackend::Impl::upload_mesh(PrimitiveType type) {
  const Mesh& m = Mesh::primitive(type);
  GpuMesh& g = meshes[static_cast<int>(type)];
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
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
}

GLuint GlRenderBackend::Impl::texture_for(const SpriteRef& sprite) {
  if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
      sprite->rgba.size() != static_cast<std::size_t>(sprite->width * sprite->height * 4))
    return white;
  auto it = sprites.find(sprite.get());
  if (it != sprites.end()) {
    if (it->second.sprite.lock() == sprite) return it->second.texture;
    // Another sprite now lives at the address of one that is gone.
    glDeleteTextures(1, &it->second.texture);
    sprites.erase(it);
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width, sprite->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, sprite->rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  sprites.emplace(sprite.get(), SpriteTexture{sprite, t});
  return t;
}

void GlRenderBackend::Impl::drop_dead_sprites() {
  for (auto it = sprites.begin(); it != sprites.end();) {
    if (it->second.sprite.expired()) {
      glDeleteTextures(1, &it->second.texture);
      it = sprites.erase(it);
    } else {
      ++it;
    }
  }
}

GLuint GlRenderBackend::Impl::new_page() {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  const std::vector<std::uint8_t> blank(static_cast<std::size_t>(kAtlasSize * kAtlasSize), 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               blank.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

bool GlRenderBackend::Impl::place(const GlyphCache::Glyph& g) {
  const int w = g.bitmap.width, h = g.bitmap.height;
  if (w <= 0 || h <= 0 || w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
  // Shelf packing with a pixel of space around each glyph, so filtering never bleeds.
  if (pages.empty()) {
    pages.push_back(new_page());
    pen_x = pen_y = shelf = 0;
  }
  if (pen_x + w + 2 > kAtlasSize) {
    pen_x = 0;
    pen_y += shelf;
    shelf = 0;
  }
  if (pen_y + h + 2 > kAtlasSize) {
    if (pages.size() >= kMaxAtlasPages) return false;
    pages.push_back(new_page());
    pen_x = pen_y = shelf = 0;
  }
  const AtlasSlot slot{pages.size() - 1, pen_x + 1, pen_y + 1, w, h};
  glBindTexture(GL_TEXTURE_2D, pages[slot.page]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, w, h, GL_RED, GL_UNSIGNED_BYTE,
                  g.bitmap.coverage.data());
  slots.emplace(g.id, slot);
  pen_x += w + 2;
  shelf = std::max(shelf, h + 2);
  return true;
}

void GlRenderBackend::Impl::make_glyphs_resident(const std::vector<UiQuad>& quads) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool full = false;
    for (const UiQuad& q : quads)
      if (q.glyph && !slots.count(q.glyph->id) && !place(*q.glyph)) full = true;
    if (!full) return;
    if (attempt == 0) {
      // Out of room: start the atlas afresh with only what this frame shows.
      slots.clear();
      if (!pages.empty()) {
        glDeleteTextures(static_cast<GLsizei>(pages.size()), pages.data());
        pages.clear();
      }
    }
  }
  if (!atlas_warned) {
    atlas_warned = true;
    log().warning(
        "Renderer: this frame shows more text than the glyph atlas holds; some is left out");
  }
}

void GlRenderBackend::Impl::draw_meshes(const RenderFrame& f) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glUseProgram(mesh_program);
  const Mat4 vp = f.projection * f.view;
  glUniformMatrix4fv(m_view_projection, 1, GL_FALSE, glm::value_ptr(vp));
  const Vec3 to_light = -normalized(f.light_direction);
  glUniform3f(m_to_light, to_light.x, to_light.y, to_light.z);
  glUniform3f(m_light_color, f.light_color.r, f.light_color.g, f.light_color.b);
  glUniform3f(m_ambient, f.ambient_color.r, f.ambient_color.g, f.ambient_color.b);
  bool blending = false;
  for (const MeshDraw& d : f.meshes) {
    const bool see_through = d.color.a < 1;
    if (see_through != blending) {
      blending = see_through;
      if (blending) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
    // Meshes wind counter-clockwise about their outward normals; every mirror on the way to
    // the screen turns that round. The view itself is one (our world is left-handed, the eye
    // space right-handed), and so is a negative scale.
    glFrontFace(glm::determinant(glm::mat3(f.view) * glm::mat3(d.model)) < 0 ? GL_CW : GL_CCW);
    glUniformMatrix4fv(m_model, 1, GL_FALSE, glm::value_ptr(d.model));
    glUniformMatrix3fv(m_normal_matrix, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(m_color, d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform1f(m_unlit, d.unlit ? 1.0f : 0.0f);
    const GpuMesh& g = meshes[static_cast<int>(d.mesh)];
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderBackend::Impl::draw_particles(const RenderFrame& f) {
  if (f.particles.empty()) return;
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
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

void GlRenderBackend::Impl::draw_ui(const RenderFrame& f) {
  if (f.ui.empty()) return;
  make_glyphs_resident(f.ui);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glUseProgram(ui_program);
  glUniform2f(u_screen_size, static_cast<float>(f.width), static_cast<float>(f.height));
  glUniform1i(u_texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);

  // Consecutive quads with the same texture and clipping go in one draw call.
  GLuint batch_texture = 0;
  bool batch_coverage = false, batch_clipped = false;
  Rect batch_clip;
  auto flush = [&] {
    if (ui_vertices.empty()) return;
    if (batch_clipped) {
      glEnable(GL_SCISSOR_TEST);
      const float x0 = std::floor(batch_clip.x), y0 = std::floor(batch_clip.y);
      const float x1 = std::ceil(batch_clip.x_max()), y1 = std::ceil(batch_clip.y_max());
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(y0),
                static_cast<GLsizei>(std::max(0.0f, x1 - x0)),
                static_cast<GLsizei>(std::max(0.0f, y1 - y0)));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, batch_texture);
    glUniform1f(u_coverage, batch_coverage ? 1.0f : 0.0f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vertices.size() * sizeof(UiVertex)),
                 ui_vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_vertices.size()));
    ui_vertices.clear();
  };

  for (const UiQuad& q : f.ui) {
    GLuint texture = white;
    bool coverage = false;
    std::array<Vec2, 4> uv = q.uv;
    if (q.glyph) {
      auto slot = slots.find(q.glyph->id);
      if (slot == slots.end()) continue;  // left out of a full atlas
      const AtlasSlot& s = slot->second;
      texture = pages[s.page];
      coverage = true;
      const float inv = 1.0f / static_cast<float>(kAtlasSize);
      for (Vec2& t : uv)
        t = {(static_cast<float>(s.x) + t.x * static_cast<float>(s.w)) * inv,
             (static_cast<float>(s.y) + t.y * static_cast<float>(s.h)) * inv};
    } else if (q.sprite) {
      texture = texture_for(q.sprite);
    }
    if (texture != batch_texture || coverage != batch_coverage || q.clipped != batch_clipped ||
        (q.clipped && !(q.clip_rect == batch_clip))) {
      flush();
      batch_texture = texture;
      batch_coverage = coverage;
      batch_clipped = q.clipped;
      batch_clip = q.clip_rect;
    }
    const Color c = q.color;
    for (int i : {0, 1, 2, 0, 2, 3})
      ui_vertices.push_back({q.corners[i].x, q.corners[i].y, uv[i].x, uv[i].y, c.r, c.g, c.b, c.a});
  }
  flush();
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void GlRenderBackend::Impl::release() {
  for (GpuMesh& g : meshes) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    glDeleteVertexArrays(1, &g.vao);
  }
  glDeleteBuffers(1, &ui_vbo);
  glDeleteVertexArrays(1, &ui_vao);
  glDeleteBuffers(1, &particle_vbo);
  glDeleteVertexArrays(1, &particle_vao);
  glDeleteTextures(1, &white);
  for (auto& [key, s] : sprites) glDeleteTextures(1, &s.texture);
  if (!pages.empty()) glDeleteTextures(static_cast<GLsizei>(pages.size()), pages.data());
  glDeleteProgram(mesh_program);
  glDeleteProgram(particle_program);
  glDeleteProgram(ui_program);
}

GlRenderBackend::GlRenderBackend(GlslDialect dialect) : impl_(std::make_unique<Impl>()) {
  Impl& g = *impl_;
  if (!glGetString(GL_VERSION)) throw RenderError("no current OpenGL context");
  try {
    g.mesh_program =
        link(dialect, kMeshVertex, kMeshFragment, "mesh", {{0, "a_position"}, {1, "a_normal"}});
    g.particle_program = link(dialect, kParticleVertex, kParticleFragment, "particle",
                              {{0, "a_position"}, {1, "a_corner"}, {2, "a_size"}, {3, "a_color"}});
    g.ui_program = link(dialect, kUiVertex, kUiFragment, "UI",
                        {{0, "a_position"}, {1, "a_uv"}, {2, "a_color"}});
  } catch (...) {
    glDeleteProgram(g.mesh_program);
    glDeleteProgram(g.particle_program);
    throw;
  }
  g.m_model = glGetUniformLocation(g.mesh_program, "u_model");
  g.m_view_projection = glGetUniformLocation(g.mesh_program, "u_view_projection");
  g.m_normal_matrix = glGetUniformLocation(g.mesh_program, "u_normal_matrix");
  g.m_color = glGetUniformLocation(g.mesh_program, "u_color");
  g.m_to_light = glGetUniformLocation(g.mesh_program, "u_to_light");
  g.m_light_color = glGetUniformLocation(g.mesh_program, "u_light_color");
  g.m_ambient = glGetUniformLocation(g.mesh_program, "u_ambient");
  g.m_unlit = glGetUniformLocation(g.mesh_program, "u_unlit");
  g.p_view = glGetUniformLocation(g.particle_program, "u_view");
  g.p_projection = glGetUniformLocation(g.particle_program, "u_projection");
  g.u_screen_size = glGetUniformLocation(g.ui_program, "u_screen_size");
  g.u_texture = glGetUniformLocation(g.ui_program, "u_texture");
  g.u_coverage = glGetUniformLocation(g.ui_program, "u_coverage");

  for (PrimitiveType t :
       {PrimitiveType::BOX, PrimitiveType::SPHERE, PrimitiveType::CAPSULE, PrimitiveType::PLANE})
    g.upload_mesh(t);

  glGenVertexArrays(1, &g.ui_vao);
  glBindVertexArray(g.ui_vao);
  glGenBuffers(1, &g.ui_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.ui_vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(4 * sizeof(float)));

  glGenVertexArrays(1, &g.particle_vao);
  glBindVertexArray(g.particle_vao);
  glGenBuffers(1, &g.particle_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.particle_vbo);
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

  glGenTextures(1, &g.white);
  glBindTexture(GL_TEXTURE_2D, g.white);
  const std::uint8_t white_pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white_pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // Straight (not premultiplied) alpha everywhere; the destination alpha stays opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

GlRenderBackend::~GlRenderBackend() {
  impl_->release();
}

void GlRenderBackend::draw(const RenderFrame& frame) {
  Impl& g = *impl_;
  g.width = std::max(frame.width, 1);
  g.height = std::max(frame.height, 1);
  g.drop_dead_sprites();
  glViewport(0, 0, g.width, g.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color c = frame.has_camera ? frame.clear_color : Color::black();
  glClearColor(c.r, c.g, c.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (frame.has_camera) {
    g.draw_meshes(frame);
    g.draw_particles(frame);
  }
  g.draw_ui(frame);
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

std::string GlRenderBackend::description() const {
  auto str = [](GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return std::string(s ? s : "?");
  };
  return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

std::size_t GlRenderBackend::texture_count() const {
  return impl_->sprites.size();
}

}  // namespace engine
