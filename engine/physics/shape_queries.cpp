#include "engine/physics/shape_queries.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

/// A shape's core in its own frame: a point (a sphere), a segment along one axis (a capsule), or
/// a box; and the margin that grows it into the shape.
struct Core {
  enum Kind { POINT, SEGMENT, BOX, OTHER } kind = OTHER;
  btVector3 half{0, 0, 0};  // box: half extents of the core; segment: half length on `axis`
  int axis = 1;
  btScalar margin = 0;
};

Core core_of(const btCollisionShape& s) {
  Core c;
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      c.kind = Core::POINT;
      c.margin = static_cast<const btSphereShape&>(s).getRadius();
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(s);
      c.kind = Core::SEGMENT;
      c.axis = cap.getUpAxis();
      c.half[c.axis] = cap.getHalfHeight();
      c.margin = cap.getRadius();
      break;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(s);
      c.kind = Core::BOX;
      c.half = box.getHalfExtentsWithoutMargin();
      c.margin = box.getMargin();
      break;
    }
    default:
      break;
  }
  return c;
}

/// Distance from `p` to the box of half extents `half` centred at the origin (0 inside).
btScalar box_distance(const btVector3& p, const btVector3& half) {
  const btVector3 out(std::max(std::abs(p.x()) - half.x(), btScalar(0)),
                      std::max(std::abs(p.y()) - half.y(), btScalar(0)),
                      std::max(std::abs(p.z()) - half.z(), btScalar(0)));
  return out.length();
}

/// Distance from `p` to the segment `a`–`b`.
btScalar segment_distance(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar len2 = ab.length2();
  const btScalar t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
  return (p - (a + ab * t)).length();
}

/// Bullet's answer: the cores' distance by GJK, their overlap by its penetration solver.
bool gjk_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                 const btTransform& tb) {
  btGjkEpaSolver2::sResults r;
  const btVector3 guess = tb.getOrigin() - ta.getOrigin();
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r))
    return r.distance < a.getMarginNonVirtual() + b.getMarginNonVirtual();
  if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
  return btGjkEpaSolver2::Penetration(&a, ta, &b, tb, guess, r);  // GJK gave up: the full test
}

/// The ray `f + t d` (t in [0, 1]) against a sphere of radius `r` at the origin: the entry
/// fraction, or a negative number.
btScalar ray_sphere(const btVector3& f, const btVector3& d, btScalar r) {
  const btScalar a = d.length2();
  const btScalar b = f.dot(d);
  const btScalar c = f.length2() - r * r;
  const btScalar disc = b * b - a * c;
  if (a <= 0 || disc < 0) return -1;
  return (-b - std::sqrt(disc)) / a;
}

}  // namespace

bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb) {
  Core ca = core_of(a);
  Core cb = core_of(b);
  const btTransform* pa = &ta;
  const btTransform* pb = &tb;
  if ((cb.kind == Core::BOX && ca.kind != Core::BOX) ||
      (ca.kind == Core::SEGMENT && cb.kind == Core::POINT)) {
    std::swap(ca, cb);
    std::swap(pa, pb);
  }
  // Exact, or a quick answer either way, for a point or a segment against a box or a point.
  if ((ca.kind == Core::BOX || ca.kind == Core::POINT) &&
      (cb.kind == Core::POINT || cb.kind == Core::SEGMENT)) {
    const btTransform into_a = pa->inverseTimes(*pb);  // b's frame in a's
    const btVector3 mid = into_a.getOrigin();
    const btScalar reach = ca.margin + cb.margin;
    auto distance = [&](const btVector3& p) {
      return ca.kind == Core::BOX ? box_distance(p, ca.half) : p.length();
    };
    if (cb.kind == Core::POINT) return distance(mid) < reach;
    const btVector3 e0 = into_a(-cb.half);
    const btVector3 e1 = into_a(cb.half);
    if (ca.kind == Core::POINT) return segment_distance(btVector3(0, 0, 0), e0, e1) < reach;
    if (distance(e0) < reach || distance(e1) < reach || distance(mid) < reach) return true;
    if (distance(mid) >= reach + cb.half[cb.axis]) return false;  // its bounding sphere is clear
  }
  return gjk_overlap(a, ta, b, tb);
}

bool has_exact_ray_test(const btCollisionShape& shape) {
  return core_of(shape).kind != Core::OTHER;
}

std::optional<ShapeRayHit> ray_hit(const btCollisionShape& shape, const btTransform& pose,
                                   const btVector3& from, const btVector3& to) {
  const Core c = core_of(shape);
  const btVector3 f = pose.invXform(from);
  const btVector3 d = pose.invXform(to) - f;
  btScalar t = -1;
  btVector3 n(0, 0, 0);  // local normal
  switch (c.kind) {
    case Core::POINT: {
      if (f.length2() <= c.margin * c.margin) return std::nullopt;  // starts inside
      t = ray_sphere(f, d, c.margin);
      n = f + d * t;
      break;
    }
    case Core::SEGMENT: {
      const int k = c.axis;
      const btScalar hh = c.half[k];
      const btScalar r = c.margin;
      const btVector3 top = c.half, bottom = -c.half;
      if (segment_distance(f, bottom, top) <= r) return std::nullopt;  // starts inside
      // The side: the infinite cylinder about the axis, where the hit lies between the caps.
      btVector3 fr = f, dr = d;
      fr[k] = 0;
      dr[k] = 0;
      const btScalar side = ray_sphere(fr, dr, r);
      if (side >= 0 && std::abs(f[k] + d[k] * side) <= hh) {
        t = side;
        n = fr + dr * side;
      }
      // The caps: whichever sphere the ray meets first, if before the side.
      for (const btVector3& cap : {top, bottom}) {
        const btScalar tc = ray_sphere(f - cap, d, r);
        if (tc >= 0 && (t < 0 || tc < t)) {
          t = tc;
          n = f + d * tc - cap;
        }
      }
      break;
    }
    case Core::BOX: {
      const btVector3 h = c.half + btVector3(c.margin, c.margin, c.margin);
      if (std::abs(f.x()) <= h.x() && std::abs(f.y()) <= h.y() && std::abs(f.z()) <= h.z())
        return std::nullopt;  // starts inside
      btScalar near = -1e30f, far = 1e30f;
      int axis = -1;
      for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
          if (std::abs(f[i]) > h[i]) return std::nullopt;  // parallel and outside this slab
          continue;
        }
        btScalar t0 = (-h[i] - f[i]) / d[i];
        btScalar t1 = (h[i] - f[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > near) {
          near = t0;
          axis = i;
        }
        far = std::min(far, t1);
        if (near > far) return std::nullopt;
      }
      if (axis < 0) return std::nullopt;
      t = near;
      n[axis] = d[axis] > 0 ? -1 : 1;
      break;
    }
    case Core::OTHER:
      return std::nullopt;
  }
  if (!(t >= 0 && t <= 1) || n.length2() <= 0) return std::nullopt;
  return ShapeRayHit{static_cast<float>(t), (pose.getBasis() * n).normalized()};
}

}  // namespace engine::detail
