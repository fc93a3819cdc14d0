#include "engine/render/shader_source.h"

namespace engine {

std::string compose_shader(GlslDialect dialect, std::string_view body) {
  // Everything at full precision on ES (samplers too: a low-precision lookup rounds blended
  // edges differently from the desktop context).
  std::string out = dialect == GlslDialect::GLSL_300_ES ? "#version 300 es\n"
                                                          "precision highp float;\n"
                                                          "precision highp int;\n"
                                                          "precision highp sampler2D;\n"
                                                        : "#version 330 core\n";
  out += body;
  return out;
}

}  // namespace engine
