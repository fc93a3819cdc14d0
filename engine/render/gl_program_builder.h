#pragma once
// Private to the OpenGL backend: building its shader programs, from the program cache where it
// holds them for this driver.

#include <string>
#include <vector>

#include "engine/render/gl_library.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/program_cache.h"
#include "engine/render/shader_source.h"

namespace engine::gl {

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

  ProgramBuilder(GlslDialect dialect, const ProgramCache& cache);
  ProgramBuilder(const ProgramBuilder&) = delete;
  ProgramBuilder& operator=(const ProgramBuilder&) = delete;
  ~ProgramBuilder();

  /// Asks for a program of two shader bodies (a body shared by several programs is compiled
  /// once); `what` names it in errors. Its id is filled in by `finish`, or, for one wanted at
  /// its first draw that the cache holds, left for then (see `finish`). Every program the cache
  /// does not hold is built now, so a shader the driver refuses shows at once.
  void program(const char* vertex_body, const char* fragment_body, const char* what,
               const std::vector<Attribute>& attributes, GLuint& out, When when = When::NOW);

  /// Waits for the driver and hands out the programs; throws the first failure, with nothing
  /// handed out. Returns the programs left for their first draw (see `make_later`).
  std::vector<Later> finish();

  /// Makes a program left for later: from its binary, else (a driver that refuses the binary it
  /// made before) built afresh and stored. Throws RenderError when it cannot be built.
  static GLuint make_later(Later& later, GlslDialect dialect, const ProgramCache& cache);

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
  GLuint shader(GLenum stage, const std::string& source, const char* what);

  /// Keeps a freshly linked program for the next start; a cache that cannot take it only means
  /// the next start compiles again.
  void store(const Program& p) const;

  GlslDialect dialect_;
  const ProgramCache& cache_;
  bool binaries_;
  std::string driver_;
  std::vector<Shader> shaders_;
  std::vector<Program> programs_;
  std::vector<Later> later_;
  bool done_ = false;
};

}  // namespace engine::gl
