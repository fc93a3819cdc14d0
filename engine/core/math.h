#pragma once
// Value types of the engine and the helpers with the semantics the game's behaviours rely on.
// Vectors and quaternions are GLM's; the free functions below add the engine's rules (a near-zero
// vector normalises to zero, clamped lerp by default, Euler angles in degrees applied Z, X then Y,
// +z is forward and +y is up).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// An RGBA colour with float channels in [0, 1] (values outside are allowed, as in HDR colours).
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  friend constexpr bool operator==(const Color&, const Color&) = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// An axis-aligned rectangle given by its minimum corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr float x_max() const { return x + width; }
  constexpr float y_max() const { return y + height; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

/// Directions of the engine's world frame.
namespace dir {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace dir

/// The identity rotation.
inline Quat identity() {
  return Quat(1, 0, 0, 0);
}

/// Vectors shorter than this normalise to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;

/// Length of a vector.
inline float length(Vec2 v) {
  return glm::length(v);
}
/// Length of a vector.
inline float length(Vec3 v) {
  return glm::length(v);
}
/// Squared length of a vector.
inline float sqr_length(Vec3 v) {
  return glm::dot(v, v);
}
/// Distance between two points.
inline float distance(Vec3 a, Vec3 b) {
  return glm::length(a - b);
}
/// Distance between two points.
inline float distance(Vec2 a, Vec2 b) {
  return glm::length(a - b);
}
/// Dot product.
inline float dot(Vec3 a, Vec3 b) {
  return glm::dot(a, b);
}
/// Cross product (a × b with the usual right-hand formula on components).
inline Vec3 cross(Vec3 a, Vec3 b) {
  return glm::cross(a, b);
}

/// The unit vector along `v`, or zero when `v` is (nearly) zero.
Vec3 normalized(Vec3 v);
/// The unit vector along `v`, or zero when `v` is (nearly) zero.
Vec2 normalized(Vec2 v);
/// `v` shortened to at most `max_length`; shorter vectors are returned unchanged.
Vec3 clamp_length(Vec3 v, float max_length);
/// `v` shortened to at most `max_length`; shorter vectors are returned unchanged.
Vec2 clamp_length(Vec2 v, float max_length);

/// Clamps `t` to [0, 1].
inline float clamp01(float t) {
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}
/// Clamps `v` to [lo, hi].
inline float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
/// Clamps `v` to [lo, hi].
inline int clamp(int v, int lo, int hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

/// Linear interpolation with `t` clamped to [0, 1].
inline float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}
/// Linear interpolation with `t` clamped to [0, 1].
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * clamp01(t);
}
/// Linear interpolation with `t` clamped to [0, 1].
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * clamp01(t);
}
/// Linear interpolation with `t` clamped to [0, 1], channel by channel.
Color lerp(Color a, Color b, float t);
/// Linear interpolation and extrapolation: `t` is not clamped.
inline float lerp_unclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
/// Linear interpolation and extrapolation: `t` is not clamped.
inline Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
/// Linear interpolation and extrapolation: `t` is not clamped.
inline Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * t;
}
/// The parameter at which `v` lies between `a` and `b`, clamped to [0, 1] (0 when a == b).
float inverse_lerp(float a, float b, float v);
/// Moves `current` towards `target` by at most `max_delta`.
float move_towards(float current, float target, float max_delta);
/// Moves `current` towards `target` by at most `max_delta`.
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);

/// Spherical interpolation of vectors, `t` clamped: the direction turns along the great arc and
/// the length is interpolated linearly.
Vec3 slerp(Vec3 a, Vec3 b, float t);
/// Normalised linear interpolation of rotations along the shortest arc, `t` clamped.
Quat lerp(Quat a, Quat b, float t);
/// The same with `t` not clamped: a factor above 1 overshoots past `b` (a turn rate times a fixed
/// step); a sum that cancels out answers `b`.
Quat lerp_unclamped(Quat a, Quat b, float t);
/// Spherical interpolation of rotations along the shortest arc, `t` clamped.
Quat slerp(Quat a, Quat b, float t);

/// The rotation from Euler angles in degrees: about z, then x, then y (each about the world axes).
Quat euler(Vec3 degrees);
/// The sine and cosine of half of one Euler angle, the part of `euler` that costs.
struct HalfAngle {
  float sin = 0;
  float cos = 1;
};
/// The half-angle sine and cosine `euler` works out for an angle of `degrees` (exactly; a zero
/// angle skips the trigonometry).
HalfAngle half_angle(float degrees);
/// The rotation from the half angles of x, y and z: `euler(d)` is exactly
/// `euler(half_angle(d.x), half_angle(d.y), half_angle(d.z))`, so a caller whose angles repeat can
/// keep the half angles of the ones that did not change.
Quat euler(HalfAngle x, HalfAngle y, HalfAngle z);
/// The rotation from Euler angles in degrees: about z, then x, then y.
inline Quat euler(float x, float y, float z) {
  return euler(Vec3{x, y, z});
}
/// Euler angles in degrees of a rotation, each in [0, 360), the inverse of `euler`.
Vec3 euler_angles(Quat q);
/// A rotation of `degrees` about `axis`.
Quat angle_axis(float degrees, Vec3 axis);
/// The rotation whose forward (+z) looks along `forward` and whose up is as close to `up` as
/// possible. A zero `forward` gives the identity; `forward` parallel to `up` picks another up.
Quat look_rotation(Vec3 forward, Vec3 up = dir::up);
/// The rotation that turns direction `from` onto direction `to`.
Quat from_to_rotation(Vec3 from, Vec3 to);
/// The angle in degrees between two rotations.
float angle(Quat a, Quat b);
/// The angle in degrees between two directions (0 when either is zero).
float angle(Vec3 a, Vec3 b);
/// Inverse of a rotation.
inline Quat inverse(Quat q) {
  return glm::inverse(q);
}

/// Approximate equality for tests and guards.
bool approx(Vec3 a, Vec3 b, float eps = 1e-4f);
/// Approximate equality of rotations (q and -q are the same rotation).
bool approx(Quat a, Quat b, float eps = 1e-4f);

/// "(x, y, z)" with two decimals, for log lines.
std::string to_string(Vec3 v);
/// "(x, y)" with two decimals, for log lines.
std::string to_string(Vec2 v);

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

}  // namespace engine
