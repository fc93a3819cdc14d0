#pragma once
// Private to the OpenGL backend: the GLSL sources, the vertex attributes they read (one table,
// which binds the programs' locations and points the buffers at them) and what one mesh
// instance carries to them.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/gl_library.h"

namespace engine::gl {

/// A vertex attribute of a program: its location and its name in the shader.
struct Attribute {
  GLuint location;
  const char* name;
};

/// Everything one mesh instance carries to the shader: object to world, the normal matrix, the
/// colours and the pattern (kind, scale, unlit).
struct Instance {
  float model[16];
  float normal[9];
  float color[4];
  float pattern_color[4];
  float params[4];
};

/// A per-instance attribute of the mesh programs: where it sits and what it reads of `Instance`.
struct InstanceAttribute {
  GLuint location;
  const char* name;
  GLint components;
  std::size_t offset;  // into Instance
};

/// The mesh programs' per-vertex attributes (position, normal), read from the primitive meshes.
extern const Attribute kMeshVertexAttributes[2];
/// The mesh programs' per-instance attributes, which advance once per instance.
extern const InstanceAttribute kMeshInstanceAttributes[10];
/// Every attribute of the mesh programs, vertex ones first.
std::vector<Attribute> mesh_attributes();

/// Shader bodies, inside the GLSL ES 3.00 subset; compose_shader adds the version line.
extern const char* const kFlatMeshFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
/// The vertex shader of the per-pixel mesh programs (with and without patterns).
std::string mesh_vertex();
/// The mesh fragment shader (lit per pixel).
std::string mesh_fragment();
/// The vertex shader of flat-faced meshes without a pattern, which lights each face once.
std::string flat_mesh_vertex();
/// The mesh fragment shader with patterns: the pattern numbers it compares are defined from
/// `Pattern`'s values, so the two cannot drift apart.
std::string patterned_mesh_fragment();

}  // namespace engine::gl
