#include <gtest/gtest.h>

#include "engine/render/mesh.h"

#include <string>

using namespace engine;

namespace {
constexpr float kPi = 3.14159265f;

struct PrimitiveCase {
  PrimitiveType type;
  const char* name;
  Vec3 min, max;
  float bounding_radius;
};
}  // namespace

TEST(Mesh, PrimitivesHaveTheirUnitSizesAndWindOutwards) {
  const PrimitiveCase cases[] = {
      {PrimitiveType::BOX, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.8660254f},
      {PrimitiveType::SPHERE, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.5f},
      {PrimitiveType::CAPSULE, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1},
      {PrimitiveType::PLANE, "plane", {-5, 0, -5}, {5, 0, 5}, 7.0710678f},
      {PrimitiveType::SMALL_SPHERE,
       "small sphere",
       {-0.5f, -0.5f, -0.5f},
       {0.5f, 0.5f, 0.5f},
       0.5f},
  };
  for (const PrimitiveCase& c : cases)
    for (int level = 0; level < kDetailLevels; ++level) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      const Mesh& m = Mesh::primitive(c.type, level);
      ASSERT_EQ(m.positions.size(), m.normals.size());
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      const auto [lo, hi] = m.bounds();
      // A coarse mesh's vertices may stop short of the shape's extent by its outline's error.
      const float tolerance = 1e-3f + m.outline_error;
      EXPECT_TRUE(approx(lo, c.min, tolerance)) << to_string(lo);
      EXPECT_TRUE(approx(hi, c.max, tolerance)) << to_string(hi);
      for (Vec3 n : m.normals) EXPECT_NEAR(length(n), 1, 1e-4f);

      // The renderer culls back faces: every triangle must face the way its normals point, and
      // on a closed shape that is away from the centre.
      int wrong = 0;
      for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const std::uint32_t a = m.indices[i], b = m.indices[i + 1], cc = m.indices[i + 2];
        ASSERT_LT(std::max({a, b, cc}), m.positions.size());
        const Vec3 face = cross(m.positions[b] - m.positions[a], m.positions[cc] - m.positions[a]);
        // A triangle of no area would cost the driver a vertex and a set-up for nothing.
        EXPECT_GT(length(face), 1e-7f) << "triangle " << i / 3;
        const Vec3 normal = m.normals[a] + m.normals[b] + m.normals[cc];
        const Vec3 centre = (m.positions[a] + m.positions[b] + m.positions[cc]) / 3.0f;
        if (dot(face, normal) <= 0) ++wrong;
        if (c.type != PrimitiveType::PLANE && dot(face, centre) <= 0) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_NEAR(m.bounding_radius, c.bounding_radius, 1e-3f);
    }
}

TEST(Mesh, APrimitiveIsBuiltOnce) {
  EXPECT_EQ(&Mesh::primitive(PrimitiveType::SPHERE), &Mesh::primitive(PrimitiveType::SPHERE));
}

TEST(Mesh, CoarserLevelsOfARoundShapeHaveFewerTrianglesAndAWiderOutlineError) {
  for (PrimitiveType type :
       {PrimitiveType::SPHERE, PrimitiveType::SMALL_SPHERE, PrimitiveType::CAPSULE}) {
    SCOPED_TRACE(static_cast<int>(type));
    EXPECT_GT(Mesh::primitive(type).outline_error, 0);
    for (int level = 1; level < kDetailLevels; ++level) {
      const Mesh& finer = Mesh::primitive(type, level - 1);
      const Mesh& coarser = Mesh::primitive(type, level);
      EXPECT_LT(coarser.indices.size(), finer.indices.size()) << level;
      EXPECT_GT(coarser.outline_error, finer.outline_error) << level;
    }
  }
  // The full meshes' outlines: a 24-sided sphere falls short of the true one by under 1 %.
  EXPECT_NEAR(Mesh::primitive(PrimitiveType::SPHERE).outline_error, 0.5f * (1 - std::cos(kPi / 24)),
              1e-5f);
}

TEST(Mesh, TheDetailForASizeOnScreenIsTheCoarsestThatKeepsItsOutlineWithinTheError) {
  struct Case {
    PrimitiveType type;
    float pixels_per_unit;
    int level;
  };
  const Case cases[] = {
      {PrimitiveType::SPHERE, 2000, 0},  // fills a large screen: full detail
      {PrimitiveType::SPHERE, 0.5f, 3},  // a speck: the coarsest
      {PrimitiveType::SMALL_SPHERE, 0.5f, 3}, {PrimitiveType::CAPSULE, 0.5f, 3},
      {PrimitiveType::BOX, 0.5f, 0},  // flat shapes are exact at level 0
      {PrimitiveType::PLANE, 0.01f, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Mesh::detail_for(c.type, c.pixels_per_unit), c.level)
        << static_cast<int>(c.type) << " at " << c.pixels_per_unit;

  // Between the ends each level serves the sizes its outline allows, and no coarser one would.
  for (PrimitiveType type :
       {PrimitiveType::SPHERE, PrimitiveType::SMALL_SPHERE, PrimitiveType::CAPSULE})
    for (float ppu = 1; ppu < 2000; ppu *= 1.1f) {
      const int level = Mesh::detail_for(type, ppu, 0.4f);
      if (level > 0) {
        EXPECT_LE(Mesh::primitive(type, level).outline_error * ppu, 0.4f);
      }
      if (level + 1 < kDetailLevels) {
        EXPECT_GT(Mesh::primitive(type, level + 1).outline_error * ppu, 0.4f) << ppu;
      }
    }
}
