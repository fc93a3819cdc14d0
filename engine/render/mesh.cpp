#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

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
Mesh make_round(float radius, float stretch, int segments, int rings_per_half) {
  Mesh m;
  const int rings = rings_per_half * 2;
  // The equator ring is doubled so the cylinder of a capsule has straight sides.
  for (int r = 0; r <= rings + 1; ++r) {
    const int ring = r <= rings_per_half ? r : r - 1;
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
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings + 1); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = r * row + s, b = a + row, c = b + 1, d = a + 1;
      // Seen from outside, top ring a-d and lower ring b-c wind counter-clockwise as a, b, c.
      for (std::uint32_t i : {a, b, c, a, c, d}) m.indices.push_back(i);
    }
  return m;
}

Mesh build(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::BOX:
      return make_box();
    // Round enough on a phone screen; software drivers pay per vertex.
    case PrimitiveType::SPHERE:
      return make_round(0.5f, 0, 24, 8);
    case PrimitiveType::CAPSULE:
      return make_round(0.5f, 1, 24, 6);
    case PrimitiveType::PLANE:
      return make_plane();
    case PrimitiveType::SMALL_SPHERE:
      return make_round(0.5f, 0, 12, 4);
  }
  return make_box();
}

}  // namespace

const Mesh& Mesh::primitive(PrimitiveType type) {
  static const std::array<Mesh, 5> meshes{
      build(PrimitiveType::BOX), build(PrimitiveType::SPHERE), build(PrimitiveType::CAPSULE),
      build(PrimitiveType::PLANE), build(PrimitiveType::SMALL_SPHERE)};
  return meshes[static_cast<std::size_t>(type)];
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
