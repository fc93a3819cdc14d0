#include "engine/render/gl_render_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/program_cache.h"

namespace engine {

namespace {

// -- shaders: bodies inside the GLSL ES 3.00 subset (no layout qualifiers, float literals with a
// point, texture() only); the version line comes from compose_shader.

constexpr const char* kMeshVertex = R"(
in vec3 a_position;
in vec3 a_normal;
in vec4 i_model0;
in vec4 i_model1;
in vec4 i_model2;
in vec4 i_model3;
in vec3 i_normal0;
in vec3 i_normal1;
in vec3 i_normal2;
in vec4 i_color;
in vec4 i_pattern_color;
in vec4 i_params;
uniform mat4 u_view_projection;
out vec3 v_normal;
out vec3 v_local;
out vec4 v_color;
out vec4 v_pattern_color;
flat out vec3 v_params;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  v_normal = mat3(i_normal0, i_normal1, i_normal2) * a_normal;
  v_local = a_position;
  v_color = i_color;
  v_pattern_color = i_pattern_color;
  v_params = i_params.xyz;
  gl_Position = u_view_projection * (model * vec4(a_position, 1.0));
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 v_normal;
in vec3 v_local;
in vec4 v_color;
in vec4 v_pattern_color;
flat in vec3 v_params;
uniform vec3 u_to_light;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
  float alpha = v_color.a;
#ifdef PATTERNS
  int pattern = int(v_params.x + 0.5);
  float scale = v_params.y;
  vec3 p = v_local;
  float cover = 0.0;
  if (pattern == 1) {
    cover = step(0.5, fract(p.y * scale));
  } else if (pattern == 2) {
    // Cells centred on whole coordinates: the faces of a unit box pass through dots.
    vec3 cell = fract(p * scale + 0.5) - 0.5;
    cover = 1.0 - step(0.3, length(cell));
  } else if (pattern == 3) {
    vec3 c = floor(p * scale);
    cover = mod(c.x + c.y + c.z, 2.0);
  } else if (pattern == 4) {
    cover = step(0.0, p.x);
  } else if (pattern == 5) {
    vec2 e = vec2(p.x / 0.34, (p.y + 0.15) / 0.62);
    cover = step(0.0, p.z) * (1.0 - step(1.0, length(e)));
  } else if (pattern == 6) {
    float r = length(p.xz) * 2.0;
    alpha *= 1.0 - smoothstep(0.25, 1.0, r);
  }
  vec3 base = mix(v_color.rgb, v_pattern_color.rgb, cover * v_pattern_color.a);
#else
  // Most surfaces have no pattern: a program without one shades them for less.
  vec3 base = v_color.rgb;
#endif
  vec3 n = normalize(v_normal);
  float diffuse = max(dot(n, u_to_light), 0.0);
  // A little more ambient from above than from below reads as sky and ground.
  vec3 ambient = u_ambient * (0.8 + 0.2 * n.y);
  vec3 lit = base * (ambient + u_light_color * diffuse);
  o_color = vec4(mix(lit, base, v_params.z), alpha);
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
out vec4 o_color;
void main() {
  o_color = texture(u_texture, v_uv) * v_color;
}
)";

// The UI atlas: pages of this many texels a side, at most this many pages, and sprites up to this
// size a side go into it (bigger ones get a texture of their own).
constexpr int kAtlasSize = 2048;
// A page starts this many rows tall and doubles when its shelves reach the bottom, up to
// kAtlasSize: the first screen needs a few glyphs (the game's menu about 100 rows), and every
// megabyte of a page costs the first frame over a millisecond to allocate and fill (a full page
// is 16 MB). Growing copies the page, which drivers do without a shader.
constexpr int kFirstPageRows = 128;
constexpr std::size_t kMaxAtlasPages = 3;
constexpr int kMaxAtlasSprite = 512;
// Number of primitive meshes.
constexpr int kMeshKinds = 5;
// Texels of opaque white in the corner of every page.
constexpr int kWhiteBlock = 4;

struct Attribute {
  GLuint location;
  const char* name;
};

/// One line of a shader or program info log.
std::string info_line(GLuint object, bool program) {
  char info[1024] = {};
  if (program)
    glGetProgramInfoLog(object, sizeof info, nullptr, info);
  else
    glGetShaderInfoLog(object, sizeof info, nullptr, info);
  std::string line = info;
  std::replace(line.begin(), line.end(), '\n', ' ');
  return line;
}

/// True when the context can hand out linked programs and take them back (OpenGL 4.1, the
/// extension, or OpenGL ES 3.0) in at least one format.
bool program_binaries_supported() {
  const bool api = epoxy_is_desktop_gl() ? epoxy_gl_version() >= 41 ||
                                               epoxy_has_gl_extension("GL_ARB_get_program_binary")
                                         : epoxy_gl_version() >= 30;
  if (!api) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  return formats > 0;
}

/// A string of the context, for a program's cache key: a binary is good only for the driver
/// (and the version of it) that made it.
std::string driver_identity() {
  std::string id;
  for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    id += text ? text : "";
    id += '\n';
  }
  return id;
}

/// The shaders and programs of the backend. A program the cache holds for this driver is taken
/// from it (or, if the first frame need not wait for it, left for the first frame that draws
/// with it); the others are built in two passes: every compile and link is handed to the driver
/// before any result is asked for, so a driver that compiles in parallel works on all of them at
/// once instead of waiting on each in turn. What was built is stored in the cache.
class ProgramBuilder {
 public:
  /// When a program is wanted: at once, or when a frame first draws with it.
  enum class When { NOW, FIRST_DRAW };
  /// A program left for its first draw: its cached binary, and what builds it again should the
  /// driver refuse that.
  struct Later {
    std::string key;
    ProgramBinary binary;
    std::string vertex_body, fragment_body;
    const char* what;
    std::vector<Attribute> attributes;
    GLuint* out;
  };

  ProgramBuilder(GlslDialect dialect, const ProgramCache& cache)
      : dialect_(dialect),
        cache_(cache),
        binaries_(cache.enabled() && program_binaries_supported()) {
    // Without the extension the driver picks its own number of threads, or none.
    if (epoxy_has_gl_extension("GL_KHR_parallel_shader_compile"))
      glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);
    if (binaries_) driver_ = driver_identity();
  }
  ProgramBuilder(const ProgramBuilder&) = delete;
  ProgramBuilder& operator=(const ProgramBuilder&) = delete;
  ~ProgramBuilder() {
    for (const Shader& s : shaders_) glDeleteShader(s.id);
    if (!done_)
      for (const Program& p : programs_) glDeleteProgram(p.id);
  }

  /// Asks for a program of two shader bodies (a body shared by several programs is compiled
  /// once); `what` names it in errors. Its id is filled in by `finish`, or, for one wanted at
  /// its first draw that the cache holds, left for then (see `finish`). Every program the cache
  /// does not hold is built now, so a shader the driver refuses shows at once.
  void program(const char* vertex_body, const char* fragment_body, const char* what,
               const std::vector<Attribute>& attributes, GLuint& out, When when = When::NOW) {
    const std::string vs = compose_shader(dialect_, vertex_body);
    const std::string fs = compose_shader(dialect_, fragment_body);
    Program p{0, what, &out, {}, false};
    if (binaries_) {
      p.key = driver_ + vs + "\n--\n" + fs + "\n--\n";
      for (const Attribute& a : attributes) p.key += std::to_string(a.location) + a.name + ";";
      if (std::optional<ProgramBinary> binary = cache_.load(p.key)) {
        if (when == When::FIRST_DRAW) {
          later_.push_back({std::move(p.key), std::move(*binary), vertex_body, fragment_body, what,
                            attributes, &out});
          return;
        }
        p.id = glCreateProgram();
        glProgramBinary(p.id, binary->format, binary->bytes.data(),
                        static_cast<GLsizei>(binary->bytes.size()));
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (ok) {
          p.cached = true;
          programs_.push_back(std::move(p));
          return;
        }
        glDeleteProgram(p.id);  // refused (another driver build, say): built afresh below
      }
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, shader(GL_VERTEX_SHADER, vs, what));
    glAttachShader(p.id, shader(GL_FRAGMENT_SHADER, fs, what));
    for (const Attribute& a : attributes) glBindAttribLocation(p.id, a.location, a.name);
    if (binaries_) glProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p.id);
    programs_.push_back(std::move(p));
  }

  /// Waits for the driver and hands out the programs; throws the first failure, with nothing
  /// handed out. Returns the programs left for their first draw (see `make_later`).
  std::vector<Later> finish() {
    for (const Shader& s : shaders_) {
      GLint ok = 0;
      glGetShaderiv(s.id, GL_COMPILE_STATUS, &ok);
      if (!ok)
        throw RenderError(std::string("the ") + s.what +
                          " shader does not compile: " + info_line(s.id, false));
    }
    for (const Program& p : programs_) {
      if (p.cached) continue;
      GLint ok = 0;
      glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (!ok)
        throw RenderError(std::string("the ") + p.what +
                          " shaders do not link: " + info_line(p.id, true));
    }
    for (const Program& p : programs_) *p.out = p.id;
    done_ = true;
    if (binaries_)
      for (const Program& p : programs_)
        if (!p.cached) store(p);
    return std::move(later_);
  }

  /// Makes a program left for later: from its binary, else (a driver that refuses the binary it
  /// made before) built afresh and stored. Throws RenderError when it cannot be built.
  static GLuint make_later(Later& later, GlslDialect dialect, const ProgramCache& cache) {
    const GLuint id = glCreateProgram();
    glProgramBinary(id, later.binary.format, later.binary.bytes.data(),
                    static_cast<GLsizei>(later.binary.bytes.size()));
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok) return id;
    glDeleteProgram(id);
    GLuint built = 0;
    ProgramBuilder build(dialect, cache);
    build.program(later.vertex_body.c_str(), later.fragment_body.c_str(), later.what,
                  later.attributes, built);
    build.finish();
    return built;
  }

 private:
  struct Shader {
    GLuint id;
    const char* what;
    std::string source;
  };
  struct Program {
    GLuint id;
    const char* what;
    GLuint* out;
    std::string key;  // empty without a cache
    bool cached;      // taken from the cache, linked already
  };

  /// The shader of `source`, compiling it the first time it is asked for.
  GLuint shader(GLenum stage, const std::string& source, const char* what) {
    for (const Shader& s : shaders_)
      if (s.source == source) return s.id;
    const char* text = source.c_str();
    const GLuint id = glCreateShader(stage);
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    shaders_.push_back({id, what, source});
    return id;
  }

  /// Keeps a freshly linked program for the next start; a cache that cannot take it only means
  /// the next start compiles again.
  void store(const Program& p) const {
    GLint length = 0;
    glGetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    ProgramBinary binary;
    binary.bytes.resize(static_cast<std::size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(p.id, length, &written, &format, binary.bytes.data());
    if (written <= 0) return;
    binary.bytes.resize(static_cast<std::size_t>(written));
    binary.format = format;
    cache_.store(p.key, binary);
  }

  GlslDialect dialect_;
  const ProgramCache& cache_;
  bool binaries_;
  std::string driver_;
  std::vector<Shader> shaders_;
  std::vector<Program> programs_;
  std::vector<Later> later_;
  bool done_ = false;
};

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

// Everything one mesh instance carries to the shader: object to world, the normal matrix, the
// colours and the pattern (kind, scale, unlit).
struct Instance {
  float model[16];
  float normal[9];
  float color[4];
  float pattern_color[4];
  float params[4];
};

// A run of instances of one mesh drawn by one call.
struct MeshBatch {
  int mesh;
  bool mirrored;
  bool patterned;
  bool see_through;
  std::size_t first, count;
};

// A rectangle of an atlas page; the image's pixels start one texel in, inside a border that
// repeats its edge so filtering never reaches a neighbour.
struct AtlasSlot {
  std::size_t page;
  int x, y, w, h;
};

struct SpriteEntry {
  std::weak_ptr<const Sprite> sprite;  // tells a freed sprite from a new one at the same address
  bool in_atlas = false;
  AtlasSlot slot{};
  GLuint texture = 0;  // sprites too big for the atlas get a texture of their own
};

bool drawable(const SpriteRef& sprite) {
  return sprite && sprite->width > 0 && sprite->height > 0 &&
         sprite->rgba.size() == static_cast<std::size_t>(sprite->width * sprite->height * 4);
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
  // The mesh programs: [0] plain, [1] with patterns.
  struct MeshProgram {
    GLuint program = 0;
    GLint view_projection = -1, to_light = -1, light_color = -1, ambient = -1;
  };
  MeshProgram mesh_programs[2];
  GLuint particle_program = 0, ui_program = 0;
  GLint p_view = -1, p_projection = -1;
  // Programs the first frame need not wait for, made when a frame first draws with them.
  GlslDialect dialect = GlslDialect::GLSL_330_CORE;
  ProgramCache program_cache;
  std::vector<ProgramBuilder::Later> later;
  GLint u_screen_size = -1, u_texture = -1;
  GpuMesh meshes[5];
  GLuint instance_vbo = 0;
  GLuint ui_vao = 0, ui_vbo = 0, particle_vao = 0, particle_vbo = 0;
  GLuint white = 0;

  // The UI atlas: RGBA pages holding sprites and glyphs (glyphs as white with their coverage as
  // alpha), so a whole UI usually draws with one texture.
  std::vector<GLuint> pages;
  std::vector<int> page_rows;  // the height of each page in texels (all are kAtlasSize wide)
  std::unordered_map<const Sprite*, SpriteEntry> sprites;
  std::unordered_map<std::uint64_t, AtlasSlot> glyph_slots;
  int pen_x = 0, pen_y = 0, shelf = 0;  // packing cursor on the last page
  bool atlas_warned = false;
  GLuint atlas_fbo = 0;       // framebuffer a grown page is copied into
  GLuint atlas_read_fbo = 0;  // framebuffer a page is copied from when it grows
  bool pages_grow = true;     // false once the driver could not copy a page

  // Scratch lists kept between frames, so a steady frame allocates nothing.
  std::vector<Instance> instances;
  std::vector<MeshBatch> batches;
  std::vector<std::size_t> order;
  std::vector<UiVertex> ui_vertices;
  std::vector<UiBatch> ui_batches;
  std::vector<ParticleVertex> particle_vertices;
  std::vector<std::uint8_t> upload;

  GLsync fence = nullptr;
  int width = 0, height = 0;
  long frames = 0;
  RenderStats stats;

  /// True when `program` can be drawn with, making it first if it was left for later; false
  /// (said once in the log) when it cannot be made.
  bool ready(GLuint& program);
  /// Finds the uniforms of the programs made so far.
  void locate_uniforms();
  void upload_mesh(PrimitiveType type);
  /// A new atlas page `rows` tall whose rows from `blank_from` on hold the blank texels (the
  /// rows above are left for a copy to fill).
  GLuint new_page(int rows, int blank_from = 0);
  /// Doubles the last page's height until `rows_needed` fit, keeping what it holds; false when
  /// the page is at full size or cannot grow.
  bool grow_last_page(int rows_needed);
  void reset_atlas();
  bool reserve(int w, int h, AtlasSlot& slot);
  bool place_glyph(const GlyphCache::Glyph& g);
  bool place_sprite(const SpriteRef& sprite);
  const SpriteEntry* sprite_entry(const SpriteRef& sprite) const;
  void drop_dead_sprites();
  void make_resident(const std::vector<UiQuad>& quads);
  void draw_meshes(const RenderFrame& f);
  void draw_particles(const RenderFrame& f);
  void draw_ui(const RenderFrame& f);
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
  // The per-instance attributes advance once per instance; their pointers are set per batch.
  for (GLuint a = 2; a <= 11; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
}

GLuint GlRenderBackend::Impl::new_page(int rows, int blank_from) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Transparent white, so glyph edges filter towards white and not towards black, uploaded in
  // bands from one small buffer. Uploaded rather than cleared through a framebuffer: a page
  // that a pending draw writes to makes the next upload wait for that draw, and the first frame
  // would wait for its own meshes.
  constexpr int kBandRows = 32;
  const std::array<std::uint8_t, 4> blank = {255, 255, 255, 0};
  if (upload.size() < static_cast<std::size_t>(kAtlasSize) * kBandRows * 4)
    upload.resize(static_cast<std::size_t>(kAtlasSize) * kBandRows * 4);
  for (std::size_t i = 0; i < upload.size(); i += 4)
    std::copy(blank.begin(), blank.end(), upload.begin() + static_cast<std::ptrdiff_t>(i));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int y = blank_from; y < rows; y += kBandRows)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, kAtlasSize, std::min(kBandRows, rows - y), GL_RGBA,
                    GL_UNSIGNED_BYTE, upload.data());
  // The corner block is opaque white, for plain colour quads in the same batch as the rest.
  if (blank_from == 0) {
    std::fill(upload.begin(), upload.begin() + kWhiteBlock * kWhiteBlock * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, std::min(kWhiteBlock, rows), GL_RGBA,
                    GL_UNSIGNED_BYTE, upload.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

bool GlRenderBackend::Impl::grow_last_page(int rows_needed) {
  const int old_rows = page_rows.back();
  if (!pages_grow || old_rows >= kAtlasSize) return false;
  int rows = old_rows;
  while (rows < rows_needed && rows < kAtlasSize) rows *= 2;
  rows = std::min(rows, kAtlasSize);
  if (rows < rows_needed) return false;
  const GLuint grown = new_page(rows, old_rows);
  // The old rows move over as they are, so every slot keeps its place and its texels.
  if (!atlas_fbo) glGenFramebuffers(1, &atlas_fbo);
  if (!atlas_read_fbo) glGenFramebuffers(1, &atlas_read_fbo);
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, atlas_read_fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pages.back(), 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, atlas_fbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, grown, 0);
  const bool ok = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                  glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, kAtlasSize, old_rows, 0, 0, kAtlasSize, old_rows, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (!ok) {
    pages_grow = false;
    glDeleteTextures(1, &grown);
    return false;
  }
  glDeleteTextures(1, &pages.back());
  pages.back() = grown;
  page_rows.back() = rows;
  return true;
}

void GlRenderBackend::Impl::reset_atlas() {
  glyph_slots.clear();
  for (auto it = sprites.begin(); it != sprites.end();) {
    if (it->second.in_atlas)
      it = sprites.erase(it);
    else
      ++it;
  }
  if (!pages.empty()) {
    glDeleteTextures(static_cast<GLsizei>(pages.size()), pages.data());
    pages.clear();
    page_rows.clear();
  }
}

bool GlRenderBackend::Impl::reserve(int w, int h, AtlasSlot& slot) {
  // Shelf packing; each image gets a one-texel border of its own plus a texel of space.
  const int need_w = w + 3, need_h = h + 3;
  if (w <= 0 || h <= 0 || need_w > kAtlasSize || need_h > kAtlasSize) return false;
  // A new page is as small as the image allows (or full size where pages cannot grow).
  auto start_page = [&] {
    int rows = kFirstPageRows;
    while (rows < need_h) rows *= 2;
    if (!pages_grow) rows = kAtlasSize;
    pages.push_back(new_page(rows));
    page_rows.push_back(rows);
    pen_x = kWhiteBlock;
    pen_y = 0;
    shelf = kWhiteBlock;
  };
  if (pages.empty()) start_page();
  if (pen_x + need_w > kAtlasSize) {
    pen_x = 0;
    pen_y += shelf;
    shelf = 0;
  }
  if (pen_y + need_h > page_rows.back() && !grow_last_page(pen_y + need_h)) {
    if (pages.size() >= kMaxAtlasPages) return false;
    start_page();
  }
  slot = {pages.size() - 1, pen_x + 1, pen_y + 1, w, h};
  pen_x += need_w;
  shelf = std::max(shelf, need_h);
  return true;
}

bool GlRenderBackend::Impl::place_glyph(const GlyphCache::Glyph& g) {
  const int w = g.bitmap.width, h = g.bitmap.height;
  AtlasSlot slot;
  if (!reserve(w, h, slot)) return false;
  upload.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    upload[i * 4] = upload[i * 4 + 1] = upload[i * 4 + 2] = 255;
    upload[i * 4 + 3] = g.bitmap.coverage[i];
  }
  glBindTexture(GL_TEXTURE_2D, pages[slot.page]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, upload.data());
  glyph_slots.emplace(g.id, slot);
  return true;
}

bool GlRenderBackend::Impl::place_sprite(const SpriteRef& sprite) {
  const int w = sprite->width, h = sprite->height;
  SpriteEntry e;
  e.sprite = sprite;
  if (w <= kMaxAtlasSprite && h <= kMaxAtlasSprite) {
    if (!reserve(w, h, e.slot)) return false;
    e.in_atlas = true;
    // The image with a one-texel ring around it that repeats its edge.
    const int bw = w + 2, bh = h + 2;
    upload.resize(static_cast<std::size_t>(bw) * bh * 4);
    for (int y = 0; y < bh; ++y) {
      const int sy = std::clamp(y - 1, 0, h - 1);
      for (int x = 0; x < bw; ++x) {
        const int sx = std::clamp(x - 1, 0, w - 1);
        std::copy_n(&sprite->rgba[(static_cast<std::size_t>(sy) * w + sx) * 4], 4,
                    &upload[(static_cast<std::size_t>(y) * bw + x) * 4]);
      }
    }
    glBindTexture(GL_TEXTURE_2D, pages[e.slot.page]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.slot.x - 1, e.slot.y - 1, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                    upload.data());
  } else {
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprite->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  sprites[sprite.get()] = std::move(e);
  return true;
}

const SpriteEntry* GlRenderBackend::Impl::sprite_entry(const SpriteRef& sprite) const {
  auto it = sprites.find(sprite.get());
  if (it == sprites.end() || it->second.sprite.lock() != sprite) return nullptr;
  return &it->second;
}

void GlRenderBackend::Impl::drop_dead_sprites() {
  for (auto it = sprites.begin(); it != sprites.end();) {
    if (it->second.sprite.expired()) {
      // An atlas slot is not reused; the space comes back when the atlas starts afresh.
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = sprites.erase(it);
    } else {
      ++it;
    }
  }
}

void GlRenderBackend::Impl::make_resident(const std::vector<UiQuad>& quads) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool full = false;
    for (const UiQuad& q : quads) {
      if (q.glyph) {
        if (!glyph_slots.count(q.glyph->id) && !place_glyph(*q.glyph)) full = true;
      } else if (drawable(q.sprite) && !sprite_entry(q.sprite)) {
        if (auto it = sprites.find(q.sprite.get()); it != sprites.end()) {
          // Another sprite now lives at the address of one that is gone.
          if (it->second.texture) glDeleteTextures(1, &it->second.texture);
          sprites.erase(it);
        }
        if (!place_sprite(q.sprite)) full = true;
      }
    }
    if (!full) return;
    // Out of room: start the atlas afresh with only what this frame shows.
    if (attempt == 0) reset_atlas();
  }
  if (!atlas_warned) {
    atlas_warned = true;
    log().warning(
        "Renderer: this frame shows more text and images than the atlas holds; some is left out");
  }
}

void GlRenderBackend::Impl::draw_meshes(const RenderFrame& f) {
  const Mat4 vp = f.projection * f.view;
  // Meshes wind counter-clockwise about their outward normals; every mirror on the way to the
  // screen turns that round. The view itself is one (our world is left-handed, the eye space
  // right-handed), and so is a negative scale.
  const bool view_mirrors = glm::determinant(glm::mat3(f.view)) < 0;

  instances.clear();
  batches.clear();
  order.clear();
  // Batches by mesh, winding and program: key = (mesh * 2 + mirrored) * 2 + patterned.
  auto key_of = [&](const MeshDraw& d) {
    const bool mirrored = (glm::determinant(glm::mat3(d.model)) < 0) != view_mirrors;
    return (static_cast<int>(d.mesh) * 2 + (mirrored ? 1 : 0)) * 2 +
           (d.pattern != Pattern::NONE ? 1 : 0);
  };
  // Opaque meshes in any order (the depth test sorts them out): grouped by mesh and winding.
  // See-through ones keep their far-to-near order: only neighbours of one kind share a call.
  std::size_t opaque = 0;
  while (opaque < f.meshes.size() && !f.meshes[opaque].see_through()) ++opaque;
  for (int key = 0; key < 4 * kMeshKinds; ++key) {
    const std::size_t first = order.size();
    for (std::size_t i = 0; i < opaque; ++i)
      if (key_of(f.meshes[i]) == key) order.push_back(i);
    // Near to far inside a call: the depth test then rejects hidden pixels before they are shaded.
    auto depth = [&](std::size_t i) { return (f.view * f.meshes[i].model[3]).z; };
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(first), order.end(),
              [&](std::size_t a, std::size_t b) { return depth(a) > depth(b); });
  }
  for (std::size_t i = opaque; i < f.meshes.size(); ++i) order.push_back(i);

  for (std::size_t i : order) {
    const MeshDraw& d = f.meshes[i];
    const int key = key_of(d);
    const bool see_through = d.see_through();
    const MeshBatch* last = batches.empty() ? nullptr : &batches.back();
    if (!last || (last->mesh * 2 + last->mirrored) * 2 + last->patterned != key ||
        last->see_through != see_through)
      batches.push_back(
          {key / 4, (key & 2) != 0, (key & 1) != 0, see_through, instances.size(), 0});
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
  if (instances.empty()) return;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const Vec3 to_light = -normalized(f.light_direction);
  // Without the patterned program (it could not be made) patterned meshes show their base colour.
  const bool patterns =
      std::any_of(batches.begin(), batches.end(), [](const MeshBatch& b) { return b.patterned; }) &&
      ready(mesh_programs[1].program);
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
    if (program != static_cast<int>(b.patterned && patterns)) {
      program = static_cast<int>(b.patterned && patterns);
      glUseProgram(mesh_programs[program].program);
    }
    glFrontFace(b.mirrored ? GL_CW : GL_CCW);
    const GpuMesh& g = meshes[b.mesh];
    glBindVertexArray(g.vao);
    const GLsizei stride = sizeof(Instance);
    const std::size_t base = b.first * sizeof(Instance);
    auto at = [&](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(Instance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, pattern_color)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, params)));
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
  make_resident(f.ui);
  ui_vertices.clear();
  ui_batches.clear();
  const float inv_u = 1.0f / static_cast<float>(kAtlasSize);
  for (const UiQuad& q : f.ui) {
    // Invisible quads (touch areas, hidden panels' backdrops) would only cost fill.
    if (q.color.a <= 0) continue;
    GLuint texture = white;
    std::array<Vec2, 4> uv = q.uv;
    const AtlasSlot* slot = nullptr;
    if (q.glyph) {
      auto it = glyph_slots.find(q.glyph->id);
      if (it == glyph_slots.end()) continue;  // left out of a full atlas
      slot = &it->second;
    } else if (drawable(q.sprite)) {
      const SpriteEntry* e = sprite_entry(q.sprite);
      if (!e) continue;  // left out of a full atlas
      if (e->in_atlas)
        slot = &e->slot;
      else
        texture = e->texture;
    } else {
      // Plain colour: the opaque white corner of the page in use keeps the quad in the batch.
      if (!pages.empty()) {
        texture = ui_batches.empty() ? pages[0] : ui_batches.back().texture;
        auto page = std::find(pages.begin(), pages.end(), texture);
        if (page == pages.end()) page = pages.begin();
        texture = *page;
        const float mid = 0.5f * static_cast<float>(kWhiteBlock);
        const int rows = page_rows[static_cast<std::size_t>(page - pages.begin())];
        for (Vec2& t : uv) t = {mid * inv_u, mid / static_cast<float>(rows)};
      }
    }
    if (slot) {
      texture = pages[slot->page];
      // Page heights are powers of two, so a texel's coordinate is the same exact number
      // whatever the page has grown to.
      const float inv_v = 1.0f / static_cast<float>(page_rows[slot->page]);
      for (Vec2& t : uv)
        t = {(static_cast<float>(slot->x) + t.x * static_cast<float>(slot->w)) * inv_u,
             (static_cast<float>(slot->y) + t.y * static_cast<float>(slot->h)) * inv_v};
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
  if (ui_vertices.empty()) return;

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

void GlRenderBackend::Impl::release() {
  if (fence) glDeleteSync(fence);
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
  for (auto& [key, s] : sprites)
    if (s.texture) glDeleteTextures(1, &s.texture);
  if (!pages.empty()) glDeleteTextures(static_cast<GLsizei>(pages.size()), pages.data());
  if (atlas_fbo) glDeleteFramebuffers(1, &atlas_fbo);
  if (atlas_read_fbo) glDeleteFramebuffers(1, &atlas_read_fbo);
  for (const MeshProgram& p : mesh_programs) glDeleteProgram(p.program);
  glDeleteProgram(particle_program);
  glDeleteProgram(ui_program);
}

GlRenderBackend::GlRenderBackend(GlslDialect dialect, const std::filesystem::path& program_dir)
    : impl_(std::make_unique<Impl>()) {
  Impl& g = *impl_;
  if (!glGetString(GL_VERSION)) throw RenderError("no current OpenGL context");
  g.dialect = dialect;
  g.program_cache = ProgramCache(program_dir);
  {
    // The patterned meshes' and the particles' programs wait for their first draw: the first
    // frame (a menu) shows neither.
    const std::string patterned = std::string("#define PATTERNS 1\n") + kMeshFragment;
    ProgramBuilder build(dialect, g.program_cache);
    using When = ProgramBuilder::When;
    for (int i = 0; i < 2; ++i)
      build.program(kMeshVertex, i ? patterned.c_str() : kMeshFragment, "mesh",
                    {{0, "a_position"},
                     {1, "a_normal"},
                     {2, "i_model0"},
                     {3, "i_model1"},
                     {4, "i_model2"},
                     {5, "i_model3"},
                     {6, "i_normal0"},
                     {7, "i_normal1"},
                     {8, "i_normal2"},
                     {9, "i_color"},
                     {10, "i_pattern_color"},
                     {11, "i_params"}},
                    g.mesh_programs[i].program, i ? When::FIRST_DRAW : When::NOW);
    build.program(kParticleVertex, kParticleFragment, "particle",
                  {{0, "a_position"}, {1, "a_corner"}, {2, "a_size"}, {3, "a_color"}},
                  g.particle_program, When::FIRST_DRAW);
    build.program(kUiVertex, kUiFragment, "UI", {{0, "a_position"}, {1, "a_uv"}, {2, "a_color"}},
                  g.ui_program);
    g.later = build.finish();
  }
  g.locate_uniforms();

  for (PrimitiveType t : {PrimitiveType::BOX, PrimitiveType::SPHERE, PrimitiveType::CAPSULE,
                          PrimitiveType::PLANE, PrimitiveType::SMALL_SPHERE})
    g.upload_mesh(t);
  glGenBuffers(1, &g.instance_vbo);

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

  // Room for a busy frame's particles (six corners each), so a burst does not allocate.
  g.particle_vertices.reserve(6 * 1024);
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

std::size_t GlRenderBackend::texture_count() const {
  return impl_->sprites.size();
}

}  // namespace engine
