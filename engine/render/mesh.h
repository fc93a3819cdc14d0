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

/// Levels of detail of every primitive: level 0 is the full mesh, and each level after it of a
/// round one (sphere, small sphere, capsule) has fewer segments and rings. Flat shapes (box,
/// plane) are exact at every level.
inline constexpr int kDetailLevels = 4;

/// An indexed triangle list with one normal per vertex. Triangles (a, b, c) wind counter-clockwise
/// about their outward normal: cross(b - a, c - a) points out of the shape.
struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::uint32_t> indices;
  /// The widest gap between the mesh and the round shape it stands for, at unit scale (0 for
  /// flat shapes): how far its outline can fall inside the true one.
  float outline_error = 0;
  /// The radius of the smallest sphere about the origin that holds every vertex.
  float bounding_radius = 0;

  /// The shared, immutable mesh of a primitive at a level of detail (0: the full one; built
  /// once per process).
  static const Mesh& primitive(PrimitiveType type, int level = 0);
  /// The coarsest level of `type` whose outline stays within `max_error` pixels of the full
  /// mesh's where one unit of the object's largest axis covers `pixels_per_unit` pixels on screen.
  static int detail_for(PrimitiveType type, float pixels_per_unit, float max_error = 0.5f);
  /// The smallest box around every vertex (min corner, max corner).
  std::pair<Vec3, Vec3> bounds() const;
};

}  // namespace engine
