#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

Vec3 normalized(Vec3 v) {
  const float len = glm::length(v);
  return len > kNormalizeEpsilon ? v / len : Vec3(0);
}

Vec2 normalized(Vec2 v) {
  const float len = glm::length(v);
  return len > kNormalizeEpsilon ? v / len : Vec2(0);
}

Vec3 clamp_length(Vec3 v, float max_length) {
  const float sq = glm::dot(v, v);
  // Comparing squares leaves the root for vectors that are too long, and a zero vector never
  // reaches the division. With (3, 4, 0) and a limit of 2, 25 > 4 gives (1.2, 1.6, 0).
  if (sq > max_length * max_length) return v / std::sqrt(sq) * max_length;
  return v;
}

Vec2 clamp_length(Vec2 v, float max_length) {
  const float sq = glm::dot(v, v);
  if (sq > max_length * max_length) return v / std::sqrt(sq) * max_length;
  return v;
}

Color lerp(Color a, Color b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

float inverse_lerp(float a, float b, float v) {
  if (a == b) return 0;
  // Also works for a falling range: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
  return clamp01((v - a) / (b - a));
}

float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  // Landing exactly on the target prevents overshoot; the zero test also covers a negative
  // `max_delta`, where the division below would otherwise see a zero length.
  if (len <= max_delta || len == 0) return target;
  return current + d / len * max_delta;
}

Vec3 slerp(Vec3 a, Vec3 b, float t) {
  t = clamp01(t);
  const float la = glm::length(a), lb = glm::length(b);
  const float len = la + (lb - la) * t;
  // A near-zero end has no direction to turn from or to, so the vectors are blended in a straight
  // line.
  if (la < kNormalizeEpsilon || lb < kNormalizeEpsilon) return a + (b - a) * t;
  const Vec3 na = a / la, nb = b / lb;
  const float c = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  const float theta = std::acos(c);
  // Nearly parallel directions would make the division by sin(theta) below blow up.
  if (theta < 1e-5f) return na * len;
  Vec3 dir;
  if (3.14159f - theta < 1e-4f) {
    // Opposite directions: any great arc will do; turn about an axis perpendicular to `a`.
    Vec3 axis = glm::cross(na, dir::up);
    // When `a` is itself vertical the first cross product vanishes, and the x axis is then certain
    // to be perpendicular enough.
    if (glm::length(axis) < 1e-4f) axis = glm::cross(na, dir::right);
    axis = glm::normalize(axis);
    dir = glm::angleAxis(theta * t, axis) * na;
  } else {
    const float s = std::sin(theta);
    // From (2, 0, 0) to (0, 4, 0) at t = 0.5, both weights are 0.707 and the length is 3, giving
    // about (2.12, 2.12, 0).
    dir = na * (std::sin((1 - t) * theta) / s) + nb * (std::sin(t * theta) / s);
  }
  return glm::normalize(dir) * len;
}

Quat lerp(Quat a, Quat b, float t) {
  return lerp_unclamped(a, b, clamp01(t));
}

Quat lerp_unclamped(Quat a, Quat b, float t) {
  // A negative dot product means the two are stored on opposite sides; negating `b` keeps its
  // rotation but makes the blend take the short way round.
  if (glm::dot(a, b) < 0) b = -b;
  const Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
               a.z + (b.z - a.z) * t);
  const float len = glm::length(q);
  return len > 0 ? q / len : b;
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

HalfAngle half_angle(float degrees) {
  // The same steps as glm::angleAxis: the angle in radians, halved, then its sine and cosine. The
  // sine of a zero (of either sign) is that zero and its cosine 1, exactly what the library gives.
  const float half = degrees * kDeg2Rad * 0.5f;
  if (half == 0) return {half, 1.0f};
  return {std::sin(half), std::cos(half)};
}

Quat euler(HalfAngle x, HalfAngle y, HalfAngle z) {
  // glm::angleAxis builds (cos, axis * sin); the products by the axes' zeros are kept, since they
  // carry the sign of a zero into the result.
  const Quat qx(x.cos, dir::right * x.sin);
  const Quat qy(y.cos, dir::up * y.sin);
  const Quat qz(z.cos, dir::forward * z.sin);
  return qy * qx * qz;
}

Quat euler(Vec3 degrees) {
  return euler(half_angle(degrees.x), half_angle(degrees.y), half_angle(degrees.z));
}

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0;  // keep -0.0001 from reading as 360
  return r;
}
}  // namespace

Vec3 euler_angles(Quat q) {
  q = glm::normalize(q);
  // For q = qy * qx * qz the rotation matrix gives: m[2][1] (row 1? see below) = -sin(x).
  const Mat4 m = glm::mat4_cast(q);
  // glm is column-major: m[col][row]. R = Ry Rx Rz; R(1,2) (row 1, col 2) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  // Within about 0.26 degrees of straight up or down, y and z turn about the same line and only
  // their combination can be recovered. So euler(90, 50, 20) reads back as (90, 30, 0): the same
  // rotation, though not the same angles.
  if (sx > 0.99999f || sx < -0.99999f) {
    // Gimbal lock: fold z into y.
    x = sx > 0 ? 1.5707964f : -1.5707964f;
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  } else {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);  // R(0,2) / R(2,2)
    z = std::atan2(m[0][1], m[1][1]);  // R(1,0) / R(1,1)
  }
  return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

Quat angle_axis(float degrees, Vec3 axis) {
  const Vec3 n = normalized(axis);
  if (n == Vec3(0)) return identity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  const Vec3 z = normalized(forward);
  if (z == Vec3(0)) return identity();
  Vec3 x = glm::cross(up, z);
  // The cross product also vanishes for a zero `up`, which takes the same fallback.
  if (glm::length(x) < 1e-5f) {
    // Looking along the up vector: choose a right vector from the world axes.
    x = glm::cross(std::fabs(z.y) < 0.9f ? dir::up : dir::forward, z);
    if (glm::length(x) < 1e-5f) x = glm::cross(dir::right, z);
  }
  x = glm::normalize(x);
  // The order z × x keeps the three axes right-handed; reversed, the matrix would be a mirror
  // image, which no quaternion can represent.
  const Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quat from_to_rotation(Vec3 from, Vec3 to) {
  const Vec3 a = normalized(from), b = normalized(to);
  if (a == Vec3(0) || b == Vec3(0)) return identity();
  const float c = glm::dot(a, b);
  if (c > 0.999999f) return identity();
  // For opposite directions both 1 + c and the cross product approach zero, leaving nothing to
  // normalise, so a half turn about a perpendicular axis is used.
  if (c < -0.999999f) {
    Vec3 axis = glm::cross(a, dir::right);
    if (glm::length(axis) < 1e-4f) axis = glm::cross(a, dir::up);
    return glm::angleAxis(3.14159265f, glm::normalize(axis));
  }
  const Vec3 axis = glm::cross(a, b);
  Quat q(1 + c, axis.x, axis.y, axis.z);  // half-angle form: (1 + cos, sin · axis), normalised
  return glm::normalize(q);
}

float angle(Quat a, Quat b) {
  // The dot product is the cosine of half the angle, hence the doubling: 0.707 gives 45, then 90
  // degrees. The minimum keeps rounding above 1 from making acos return NaN.
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float angle(Vec3 a, Vec3 b) {
  const float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (den < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * kRad2Deg;
}

bool approx(Vec3 a, Vec3 b, float eps) {
  return glm::length(a - b) <= eps;
}

bool approx(Quat a, Quat b, float eps) {
  return std::fabs(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))) - 1.0f) <= eps;
}

std::string to_string(Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}

std::string to_string(Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", v.x, v.y);
  return buf;
}

}  // namespace engine
