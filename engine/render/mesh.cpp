#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

void add_quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (Vec3 p : {a, b, c, d}) {
    m.positions.push_back(p);
    m.normals.push_back(normal);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

Mesh make_box() {
  Mesh m;
  const float h = 0.5f;
  // Each face gets its own four vertices so its normal stays flat.
  add_quad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, dir::right);
  add_quad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, dir::left);
  add_quad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, dir::up);
  add_quad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, dir::down);
  add_quad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, dir::forward);
  add_quad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, dir::back);
  return m;
}

Mesh make_plane() {
  Mesh m;
  const float h = 5;
  add_quad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, dir::up);
  return m;
}

// A sphere of `radius` whose upper and lower halves are pulled apart by `stretch` along y: a
// sphere when it is zero, a capsule otherwise. Rings run from the top pole to the bottom pole.
// No triangle has zero area (a sphere keeps one equator, the poles' quads are single triangles):
// a driver would transform and set up each one for nothing.
Mesh make_round(float radius, float stretch, int segments, int rings_per_half) {
  Mesh m;
  const int rings = rings_per_half * 2;
  // A capsule doubles its equator ring so its cylinder has straight sides.
  const bool doubled = stretch > 0;
  const int rows = rings + (doubled ? 1 : 0);
  for (int r = 0; r <= rows; ++r) {
    const int ring = doubled && r > rings_per_half ? r - 1 : r;
    const float polar = kPi * static_cast<float>(ring) / static_cast<float>(rings);
    const float y_offset = r <= rings_per_half ? stretch / 2 : -stretch / 2;
    for (int s = 0; s <= segments; ++s) {
      const float azimuth = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n{std::sin(polar) * std::sin(azimuth), std::cos(polar),
                   std::sin(polar) * std::cos(azimuth)};
      m.normals.push_back(n);
      m.positions.push_back(n * radius + Vec3(0, y_offset, 0));
    }
  }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  const auto last = static_cast<std::uint32_t>(rows - 1);
  for (std::uint32_t r = 0; r <= last; ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = r * row + s, b = a + row, c = b + 1, d = a + 1;
      // Seen from outside, top ring a-d and lower ring b-c wind counter-clockwise as a, b, c.
      // At the top pole a and d meet, at the bottom one b and c.
      if (r != last) m.indices.insert(m.indices.end(), {a, b, c});
      if (r != 0) m.indices.insert(m.indices.end(), {a, c, d});
    }
  // The outline cuts inside the round shape by the sagitta of the widest step, round the
  // equator or down a meridian.
  const float around = 1 - std::cos(kPi / static_cast<float>(segments));
  const float down = 1 - std::cos(kPi / static_cast<float>(2 * rings));
  m.outline_error = radius * std::max(around, down);
  return m;
}

// Segments and rings per half of a round primitive's levels of detail, full first.
struct Rounding {
  int segments, rings_per_half;
};
// Round enough on a phone screen close up; software drivers pay per vertex.
constexpr Rounding kSphereLevels[kDetailLevels] = {{24, 8}, {16, 6}, {12, 4}, {8, 3}};
// Small details start where a sphere's third level is.
constexpr Rounding kSmallSphereLevels[kDetailLevels] = {{12, 4}, {8, 3}, {6, 2}, {4, 2}};
constexpr Rounding kCapsuleLevels[kDetailLevels] = {{24, 6}, {16, 4}, {12, 3}, {8, 2}};

Mesh build(PrimitiveType type, int level) {
  const auto at = static_cast<std::size_t>(level);
  switch (type) {
    case PrimitiveType::BOX:
      return make_box();
    case PrimitiveType::SPHERE:
      return make_round(0.5f, 0, kSphereLevels[at].segments, kSphereLevels[at].rings_per_half);
    case PrimitiveType::CAPSULE:
      return make_round(0.5f, 1, kCapsuleLevels[at].segments, kCapsuleLevels[at].rings_per_half);
    case PrimitiveType::PLANE:
      return make_plane();
    case PrimitiveType::SMALL_SPHERE:
      return make_round(0.5f, 0, kSmallSphereLevels[at].segments,
                        kSmallSphereLevels[at].rings_per_half);
  }
  return make_box();
}

Mesh finished(Mesh m) {
  for (Vec3 p : m.positions) m.bounding_radius = std::max(m.bounding_radius, length(p));
  return m;
}

using MeshTable = std::array<std::array<Mesh, kDetailLevels>, std::size(kPrimitiveTypes)>;

MeshTable build_all() {
  MeshTable t;
  for (PrimitiveType type : kPrimitiveTypes)
    for (int level = 0; level < kDetailLevels; ++level)
      t[static_cast<std::size_t>(type)][static_cast<std::size_t>(level)] =
          finished(build(type, level));
  return t;
}

}  // namespace

const Mesh& Mesh::primitive(PrimitiveType type, int level) {
  static const MeshTable meshes = build_all();
  level = std::clamp(level, 0, kDetailLevels - 1);
  return meshes[static_cast<std::size_t>(type)][static_cast<std::size_t>(level)];
}

int Mesh::detail_for(PrimitiveType type, float pixels_per_unit, float max_error) {
  if (primitive(type).outline_error <= 0) return 0;  // flat: exact at every level
  // The finer levels err less: walk down from the coarsest to the first that is close enough.
  for (int level = kDetailLevels - 1; level > 0; --level)
    if (primitive(type, level).outline_error * pixels_per_unit <= max_error) return level;
  return 0;
}

std::pair<Vec3, Vec3> Mesh::bounds() const {
  if (positions.empty()) return {Vec3(0), Vec3(0)};
  Vec3 lo = positions.front(), hi = positions.front();
  for (Vec3 p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

}  // namespace engine
