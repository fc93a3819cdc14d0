/*
 * Walks a table of primitive meshes and checks array sizes and indices, then extents and normals,
 * then the winding of their triangles. The size checks abort the test on failure, because the
 * triangle loop reads both arrays through the same indices. A separate test compares addresses to
 * show that repeated requests share one mesh.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh.h"

using namespace engine;

namespace {
struct PrimitiveCase {
  PrimitiveType type;
  const char* name;
  Vec3 min, max;
};
}  // namespace

TEST(Mesh, PrimitivesHaveTheirUnitSizesAndWindOutwards) {
  const PrimitiveCase cases[] = {
      {PrimitiveType::BOX, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::SPHERE, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::CAPSULE, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {PrimitiveType::PLANE, "plane", {-5, 0, -5}, {5, 0, 5}},
      {PrimitiveType::SMALL_SPHERE, "small sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
  };
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& m = Mesh::primitive(c.type);
    ASSERT_EQ(m.positions.size(), m.normals.size());
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    const auto [lo, hi] = m.bounds();
    EXPECT_TRUE(approx(lo, c.min, 1e-3f)) << to_string(lo);
    EXPECT_TRUE(approx(hi, c.max, 1e-3f)) << to_string(hi);
    for (Vec3 n : m.normals) EXPECT_NEAR(length(n), 1, 1e-4f);

    // The renderer culls back faces: every triangle must face the way its normals point, and
    // on a closed shape that is away from the centre.
    int wrong = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const std::uint32_t a = m.indices[i], b = m.indices[i + 1], cc = m.indices[i + 2];
      ASSERT_LT(std::max({a, b, cc}), m.positions.size());
      // The length is twice the triangle's area and the sign follows the corner order: (0,0,0),
      // (1,0,0), (0,1,0) gives (0,0,1), while swapping the last two gives (0,0,-1).
      const Vec3 face = cross(m.positions[b] - m.positions[a], m.positions[cc] - m.positions[a]);
      if (length(face) < 1e-7f) continue;  // the poles' slivers
      const Vec3 normal = m.normals[a] + m.normals[b] + m.normals[cc];
      const Vec3 centre = (m.positions[a] + m.positions[b] + m.positions[cc]) / 3.0f;
      if (dot(face, normal) <= 0) ++wrong;
      // The closed shapes surround the origin, so a triangle's centroid also points outwards. The
      // plane passes through the origin, where this product is 0 and would count as wrong.
      if (c.type != PrimitiveType::PLANE && dot(face, centre) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Mesh, APrimitiveIsBuiltOnce) {
  EXPECT_EQ(&Mesh::primitive(PrimitiveType::SPHERE), &Mesh::primitive(PrimitiveType::SPHERE));
}
