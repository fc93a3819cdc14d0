// The table of libepoxy's functions, filled by name from the library (the header's redirecting
// macros stay out of this file).
#define RR_GL_LIBRARY_TABLE
#include "engine/render/gl_library.h"

#include <dlfcn.h>

namespace engine::gl {

namespace {

constexpr const char* kEpoxyLibrary = "libepoxy.so.0";

GlLibrary load_epoxy() {
  GlLibrary gl;
  // Kept loaded for the rest of the process, like a linked library.
  void* library = dlopen(kEpoxyLibrary, RTLD_LAZY | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    gl.error = std::string("cannot load libepoxy: ") + (why ? why : kEpoxyLibrary);
    return gl;
  }
#define RR_FIND(member, symbol)                                              \
  gl.member = reinterpret_cast<decltype(gl.member)>(dlsym(library, symbol)); \
  if (!gl.member && gl.error.empty()) gl.error = std::string(kEpoxyLibrary) + " has no " + symbol;
#define RR_GL_FIND(name) RR_FIND(name, "epoxy_gl" #name)
#define RR_EPOXY_FIND(name) RR_FIND(name, "epoxy_" #name)
  RR_GL_FUNCTIONS(RR_GL_FIND)
  RR_EPOXY_FUNCTIONS(RR_EPOXY_FIND)
#undef RR_EPOXY_FIND
#undef RR_GL_FIND
#undef RR_FIND
  if (!gl.error.empty()) {
    const std::string error = gl.error;
    gl = GlLibrary{};  // unusable: every entry null
    gl.error = error;
  }
  return gl;
}

}  // namespace

const GlLibrary& gl_library() {
  static const GlLibrary gl = load_epoxy();
  return gl;
}

}  // namespace engine::gl
