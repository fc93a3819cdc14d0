#pragma once
// Triangle meshes for the built-in primitives. Every backend draws the same vertices, so the
// shapes (and what a test measures of them) do not depend on the graphics API.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// The built-in shapes a mesh renderer can show, at their usual unit sizes.
enum class PrimitiveType {
  BOX,           // 1 x 1 x 1, centred on the origin
  SPHERE,        // diameter 1, centred on the origin
  CAPSULE,       // radius 0.5, total height 2 along y, centred on the origin
  PLANE,         // 10 x 10 in x and z, facing +y, at y = 0
  SMALL_SPHERE,  // diameter 1 with a fifth of the triangles: eyes, hands and other small details
};

/// Every primitive, in the order of their values.
inline constexpr PrimitiveType kPrimitiveTypes[] = {PrimitiveType::BOX, PrimitiveType::SPHERE,
                                                    PrimitiveType::CAPSULE, PrimitiveType::PLANE,
                                                    PrimitiveType::SMALL_SPHERE};

/// An indexed triangle list with one normal per vertex. Triangles (a, b, c) wind counter-clockwise
/// about their outward normal: cross(b - a, c - a) points out of the shape.
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::uint32_t> indices;

  /// The shared, immutable mesh of a primitive (built once per process).
  static const Mesh& primitive(PrimitiveType type);
  /// The smallest box around every vertex (min corner, max corner).
  std::pair<Vec3, Vec3> bounds() const;
};

}  // namespace engine
