#include "engine/render/gl_shaders.h"

#include <cstddef>
#include <iterator>

#include "engine/render/material.h"

namespace engine::gl {

// -- shaders: bodies inside the GLSL ES 3.00 subset (no layout qualifiers, float literals with a
// point, texture() only); the version line comes from compose_shader.

// The light on a surface of colour `base` facing `n` (unit length), unless it is unlit: one
// function for the per-pixel and the per-face programs, so both shade alike.
const char* const kMeshShading = R"(
uniform vec3 u_to_light;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
vec3 shade(vec3 base, vec3 n, float unlit) {
  float diffuse = max(dot(n, u_to_light), 0.0);
  // A little more ambient from above than from below reads as sky and ground.
  vec3 ambient = u_ambient * (0.8 + 0.2 * n.y);
  vec3 lit = base * (ambient + u_light_color * diffuse);
  return mix(lit, base, unlit);
}
)";

// The per-pixel programs' vertex shader: the pattern colour, which only they read, is declared
// here; the inputs both mesh vertex shaders read come from mesh_vertex_inputs().
const char* const kMeshVertexMain = R"(
in vec4 i_pattern_color;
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

// What this program reads without patterns (v_normal, v_color, v_params.z) is the shape the UI
// program's fragment inputs copy (see kUiVertex): a change here wants the same change there.
const char* const kMeshFragment = R"(
in vec3 v_normal;
in vec3 v_local;
in vec4 v_color;
in vec4 v_pattern_color;
flat in vec3 v_params;
out vec4 o_color;
void main() {
  float alpha = v_color.a;
#ifdef PATTERNS
  int pattern = int(v_params.x + 0.5);
  float scale = v_params.y;
  vec3 p = v_local;
  float cover = 0.0;
  if (pattern == PATTERN_STRIPES) {
    cover = step(0.5, fract(p.y * scale));
  } else if (pattern == PATTERN_SPOTS) {
    // Cells centred on whole coordinates: the faces of a unit box pass through dots.
    vec3 cell = fract(p * scale + 0.5) - 0.5;
    cover = 1.0 - step(0.3, length(cell));
  } else if (pattern == PATTERN_CHECKER) {
    vec3 c = floor(p * scale);
    cover = mod(c.x + c.y + c.z, 2.0);
  } else if (pattern == PATTERN_HALVES) {
    cover = step(0.0, p.x);
  } else if (pattern == PATTERN_BELLY) {
    vec2 e = vec2(p.x / 0.34, (p.y + 0.15) / 0.62);
    cover = step(0.0, p.z) * (1.0 - step(1.0, length(e)));
  } else if (pattern == PATTERN_BLOB) {
    float r = length(p.xz) * 2.0;
    alpha *= 1.0 - smoothstep(0.25, 1.0, r);
  }
  vec3 base = mix(v_color.rgb, v_pattern_color.rgb, cover * v_pattern_color.a);
#else
  // Most surfaces have no pattern: a program without one shades them for less.
  vec3 base = v_color.rgb;
#endif
  o_color = vec4(shade(base, normalize(v_normal), v_params.z), alpha);
}
)";

// Flat-faced meshes (boxes, planes) without a pattern: every vertex of a face has the face's
// normal, so the face is lit once per vertex and each pixel only takes its colour.
const char* const kFlatMeshVertexMain = R"(
flat out vec4 v_lit;
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec3 n = normalize(mat3(i_normal0, i_normal1, i_normal2) * a_normal);
  v_lit = vec4(shade(i_color.rgb, n, i_params.z), i_color.a);
  gl_Position = u_view_projection * (model * vec4(a_position, 1.0));
}
)";

extern const char* const kFlatMeshFragment = R"(
flat in vec4 v_lit;
out vec4 o_color;
void main() {
  o_color = v_lit;
}
)";

extern const char* const kParticleVertex = R"(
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

extern const char* const kParticleFragment = R"(
in vec2 v_corner;
in vec4 v_color;
out vec4 o_color;
void main() {
  float edge = clamp((1.0 - length(v_corner) * 2.0) * 4.0, 0.0, 1.0);
  if (edge <= 0.0) discard;
  o_color = vec4(v_color.rgb, v_color.a * edge);
}
)";

// The UI's fragment inputs have the shape of the plain mesh program's (a vec3, a vec4 and a flat
// vec3 of which only z is read): Mesa's software driver builds a triangle-setup routine for each
// shape of fragment inputs at its first draw in every process (it keeps none between runs, some
// 4 ms each), so the first frame, which draws with these two programs, builds one instead of two.
// The extra components carry 1 and 0, which leave every pixel as it was; they come from a uniform
// that is always 0, so the linker cannot fold them away (and the shape with them).
extern const char* const kUiVertex = R"(
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec2 u_screen_size;
uniform float u_zero;
out vec3 v_uv;
out vec4 v_color;
flat out vec3 v_flags;
void main() {
  v_uv = vec3(a_uv, 1.0 + u_zero);
  v_color = a_color;
  v_flags = vec3(u_zero);
  gl_Position = vec4(a_position / u_screen_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

extern const char* const kUiFragment = R"(
in vec3 v_uv;
in vec4 v_color;
flat in vec3 v_flags;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
  o_color = mix(texture(u_texture, v_uv.xy) * v_color * v_uv.z, vec4(0.0), v_flags.z);
}
)";

const Attribute kMeshVertexAttributes[2] = {{0, "a_position"}, {1, "a_normal"}};

const InstanceAttribute kMeshInstanceAttributes[10] = {
    {2, "i_model0", 4, offsetof(Instance, model)},
    {3, "i_model1", 4, offsetof(Instance, model) + 4 * sizeof(float)},
    {4, "i_model2", 4, offsetof(Instance, model) + 8 * sizeof(float)},
    {5, "i_model3", 4, offsetof(Instance, model) + 12 * sizeof(float)},
    {6, "i_normal0", 3, offsetof(Instance, normal)},
    {7, "i_normal1", 3, offsetof(Instance, normal) + 3 * sizeof(float)},
    {8, "i_normal2", 3, offsetof(Instance, normal) + 6 * sizeof(float)},
    {9, "i_color", 4, offsetof(Instance, color)},
    {10, "i_pattern_color", 4, offsetof(Instance, pattern_color)},
    {11, "i_params", 4, offsetof(Instance, params)},
};

std::vector<Attribute> mesh_attributes() {
  std::vector<Attribute> all(std::begin(kMeshVertexAttributes), std::end(kMeshVertexAttributes));
  for (const InstanceAttribute& a : kMeshInstanceAttributes) all.push_back({a.location, a.name});
  return all;
}

namespace {

/// The inputs both mesh vertex shaders read, declared from the attribute tables, so that neither
/// can drift from what the table binds and points: the vertex's position and normal (three floats
/// each, as the primitive meshes are uploaded), every instance attribute but the pattern colour,
/// and the view-projection matrix.
std::string mesh_vertex_inputs() {
  static constexpr const char* kTypes[] = {"", "float", "vec2", "vec3", "vec4"};
  std::string s;
  for (const Attribute& a : kMeshVertexAttributes) s += std::string("in vec3 ") + a.name + ";\n";
  for (const InstanceAttribute& a : kMeshInstanceAttributes)
    if (a.offset != offsetof(Instance, pattern_color))
      s += std::string("in ") + kTypes[a.components] + " " + a.name + ";\n";
  return s + "uniform mat4 u_view_projection;\n";
}

}  // namespace

std::string mesh_vertex() {
  return mesh_vertex_inputs() + kMeshVertexMain;
}

std::string mesh_fragment() {
  return std::string(kMeshShading) + kMeshFragment;
}

std::string flat_mesh_vertex() {
  return std::string(kMeshShading) + mesh_vertex_inputs() + kFlatMeshVertexMain;
}

std::string patterned_mesh_fragment() {
  struct Named {
    Pattern pattern;
    const char* name;
  };
  static constexpr Named kPatterns[] = {
      {Pattern::STRIPES, "PATTERN_STRIPES"}, {Pattern::SPOTS, "PATTERN_SPOTS"},
      {Pattern::CHECKER, "PATTERN_CHECKER"}, {Pattern::HALVES, "PATTERN_HALVES"},
      {Pattern::BELLY, "PATTERN_BELLY"},     {Pattern::BLOB, "PATTERN_BLOB"},
  };
  static_assert(std::size(kPatterns) == static_cast<std::size_t>(Pattern::BLOB),
                "every pattern but NONE has a name in the shader");
  std::string source = "#define PATTERNS 1\n";
  for (const Named& n : kPatterns)
    source +=
        std::string("#define ") + n.name + " " + std::to_string(static_cast<int>(n.pattern)) + "\n";
  return source + kMeshShading + kMeshFragment;
}

}  // namespace engine::gl
