#include "engine/render/shader_source.h"

namespace engine {

std::string compose_shader(GlslDialect dialect, std::string_view body) {
  std::string out = dialect == GlslDialect::GLSL_300_ES
                        ? "#version 300 es\nprecision highp float;\n"
                        : "#version 330 core\n";
  out += body;
  return out;
}

}  // namespace engine
