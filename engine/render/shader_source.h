#pragma once
// Shader sources are written once, inside the subset that GLSL 3.30 core and GLSL ES 3.00 share;
// only the version line (and ES's default precision) differs, and it is added at load time.

#include <string>
#include <string_view>

namespace engine {

/// The shading language of the context the shaders are compiled for.
enum class GlslDialect {
  GLSL_330_CORE,  // desktop OpenGL 3.3 core profile
  GLSL_300_ES,    // OpenGL ES 3.0 (phones, and the ES context of the tests)
};

/// `body` (a shader without a version line) prefixed with the version line of `dialect`.
std::string compose_shader(GlslDialect dialect, std::string_view body);

}  // namespace engine
