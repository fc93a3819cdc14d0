#include "engine/render/gl_program_builder.h"

#include <sched.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/render/gl_render_backend.h"

namespace engine::gl {

namespace {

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

/// The number of processors this process may run on (0 where it cannot tell).
int usable_processors() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 0;
}

/// A string of the context, for a program's cache key: a binary is good only for the driver
/// (and the version of it) that made it, and for the number of processors the process could use
/// then: Mesa's software driver refuses a binary made under another count (the record of the
/// processor it stamps its binaries with holds that count). A start pinned to one core and one
/// that is not so keep programs of their own, instead of each refusing the other's and storing
/// its own over it at every turn.
std::string driver_identity() {
  std::string id;
  for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    id += text ? text : "";
    id += '\n';
  }
  id += "processors " + std::to_string(usable_processors()) + "\n";
  return id;
}

}  // namespace

ProgramBuilder::ProgramBuilder(GlslDialect dialect, const ProgramCache& cache)
    : dialect_(dialect), cache_(cache), binaries_(cache.enabled() && program_binaries_supported()) {
  // Without the extension the driver picks its own number of threads, or none.
  if (epoxy_has_gl_extension("GL_KHR_parallel_shader_compile"))
    glMaxShaderCompilerThreadsKHR(0xFFFFFFFFu);
  if (binaries_) driver_ = driver_identity();
}

ProgramBuilder::~ProgramBuilder() {
  for (const Shader& s : shaders_) glDeleteShader(s.id);
  if (!done_)
    for (const Program& p : programs_) glDeleteProgram(p.id);
}

void ProgramBuilder::program(const char* vertex_body, const char* fragment_body, const char* what,
                             const std::vector<Attribute>& attributes, GLuint& out, When when) {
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

std::vector<ProgramBuilder::Later> ProgramBuilder::finish() {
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

GLuint ProgramBuilder::make_later(Later& later, GlslDialect dialect, const ProgramCache& cache) {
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

GLuint ProgramBuilder::shader(GLenum stage, const std::string& source, const char* what) {
  for (const Shader& s : shaders_)
    if (s.source == source) return s.id;
  const char* text = source.c_str();
  const GLuint id = glCreateShader(stage);
  glShaderSource(id, 1, &text, nullptr);
  glCompileShader(id);
  shaders_.push_back({id, what, source});
  return id;
}

void ProgramBuilder::store(const Program& p) const {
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

}  // namespace engine::gl
