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

/// Distance from `p` to the segment `a`–`b`.
btScalar segment_distance(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar len2 = ab.length2();
  const btScalar t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
  return (p - (a + ab * t)).length();
}

// The exact distances work in double precision on the shapes' float data.
struct V3 {
  double x = 0, y = 0, z = 0;
  double operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  double& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
};
V3 operator+(V3 a, V3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
double dot(V3 a, V3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// A rigid pose in double precision: world = basis * local + origin.
struct Pose {
  double m[3][3];
  V3 origin;
  explicit Pose(const btTransform& t) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = t.getBasis()[r][c];
    origin = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()};
  }
  V3 to_world(V3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + origin.x,
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + origin.y,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + origin.z};
  }
  V3 to_local(V3 w) const {
    const V3 d = w - origin;  // the basis is a rotation: its inverse is its transpose
    return {m[0][0] * d.x + m[1][0] * d.y + m[2][0] * d.z,
            m[0][1] * d.x + m[1][1] * d.y + m[2][1] * d.z,
            m[0][2] * d.x + m[1][2] * d.y + m[2][2] * d.z};
  }
};

/// The nearest points of two sets and their squared distance.
struct Nearest {
  double dist2 = 0;
  V3 on_a, on_b;
};

/// The point of the segment `p0 + t d` (t in [0, 1]) nearest a box of half extents `h` at the
/// origin. The squared distance is a convex function of t, quadratic between the values where
/// the segment crosses a face plane: each piece is minimised in closed form.
Nearest segment_box(V3 p0, V3 d, V3 h) {
  double cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i)
    if (d[i] != 0)
      for (const double plane : {-h[i], h[i]}) {
        const double t = (plane - p0[i]) / d[i];
        if (t > 0 && t < 1) cuts[n++] = t;
      }
  for (int k = 1; k < n; ++k)  // at most eight: sorted by insertion
    for (int m = k; m > 0 && cuts[m] < cuts[m - 1]; --m) std::swap(cuts[m], cuts[m - 1]);
  Nearest best;
  best.dist2 = -1;
  double best_t = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double t0 = cuts[k], t1 = cuts[k + 1];
    const double tm = 0.5 * (t0 + t1);
    // On this piece each coordinate stays on one side of its slab (or inside it).
    double qa = 0, qb = 0;
    for (int i = 0; i < 3; ++i) {
      const double pm = p0[i] + d[i] * tm;
      if (pm > h[i] || pm < -h[i]) {
        const double c = p0[i] - (pm > h[i] ? h[i] : -h[i]);
        qa += d[i] * d[i];
        qb += d[i] * c;
      }
    }
    const double t = qa > 0 ? std::clamp(-qb / qa, t0, t1) : tm;
    const V3 p = p0 + d * t;
    double dist2 = 0;
    for (int i = 0; i < 3; ++i) {
      const double out = std::max(std::abs(p[i]) - h[i], 0.0);
      dist2 += out * out;
    }
    if (best.dist2 < 0 || dist2 < best.dist2) {
      best.dist2 = dist2;
      best_t = t;
    }
  }
  const V3 p = p0 + d * best_t;
  best.on_a = p;
  for (int i = 0; i < 3; ++i) best.on_b[i] = std::clamp(p[i], -h[i], h[i]);
  return best;
}

/// The nearest points of the segments `p0 + s d0` and `q0 + t d1` (s, t in [0, 1]).
Nearest segment_segment(V3 p0, V3 d0, V3 q0, V3 d1) {
  const V3 r = p0 - q0;
  const double a = dot(d0, d0), e = dot(d1, d1), f = dot(d1, r);
  double s = 0, t = 0;
  if (a <= 0 && e <= 0) {
    s = t = 0;
  } else if (a <= 0) {
    t = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = dot(d0, r);
    if (e <= 0) {
      s = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = dot(d0, d1);
      const double denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0, 1.0);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  Nearest out;
  out.on_a = p0 + d0 * s;
  out.on_b = q0 + d1 * t;
  const V3 g = out.on_a - out.on_b;
  out.dist2 = dot(g, g);
  return out;
}

/// A core placed in the world.
struct Placed {
  Core core;
  const btTransform* pose;
};

/// A fixed order of two placed cores that does not depend on which came first: points, then
/// segments, then boxes; cores of one kind by their poses and sizes.
bool goes_first(const Placed& a, const Placed& b) {
  if (a.core.kind != b.core.kind) return a.core.kind < b.core.kind;
  btScalar ka[17], kb[17];
  auto key = [](const Placed& p, btScalar* k) {
    for (int i = 0; i < 3; ++i) k[i] = p.pose->getOrigin()[i];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) k[3 + r * 3 + c] = p.pose->getBasis()[r][c];
    for (int i = 0; i < 3; ++i) k[12 + i] = p.core.half[i];
    k[15] = static_cast<btScalar>(p.core.axis);
    k[16] = p.core.margin;
  };
  key(a, ka);
  key(b, kb);
  return std::lexicographical_compare(ka, ka + 17, kb, kb + 17);
}

V3 v3(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btVector3 bt(V3 v) {
  return btVector3(static_cast<btScalar>(v.x), static_cast<btScalar>(v.y),
                   static_cast<btScalar>(v.z));
}

/// A segment core's ends in the world.
void segment_ends(const Placed& p, const Pose& pose, V3& e0, V3& e1) {
  const V3 half = v3(p.core.half);
  e0 = pose.to_world(V3{} - half);
  e1 = pose.to_world(half);
}

/// The nearest points of two cores, `a` ordered before `b` by `goes_first`.
Nearest nearest_ordered(const Placed& a, const Placed& b) {
  const Pose pa(*a.pose), pb(*b.pose);
  Nearest n;
  switch (b.core.kind) {
    case Core::POINT:  // a is a point too
      return segment_segment(pa.origin, V3{}, pb.origin, V3{});
    case Core::SEGMENT: {
      V3 b0, b1;
      segment_ends(b, pb, b0, b1);
      if (a.core.kind == Core::POINT) return segment_segment(pa.origin, V3{}, b0, b1 - b0);
      V3 a0, a1;
      segment_ends(a, pa, a0, a1);
      return segment_segment(a0, a1 - a0, b0, b1 - b0);
    }
    case Core::BOX: {
      const V3 h = v3(b.core.half);
      if (a.core.kind == Core::POINT || a.core.kind == Core::SEGMENT) {
        V3 a0 = pa.origin, a1 = pa.origin;
        if (a.core.kind == Core::SEGMENT) segment_ends(a, pa, a0, a1);
        const V3 l0 = pb.to_local(a0);
        n = segment_box(l0, pb.to_local(a1) - l0, h);
        n.on_a = pb.to_world(n.on_a);
        n.on_b = pb.to_world(n.on_b);
        return n;
      }
      // Two boxes: the nearest points lie on an edge of one of them (a vertex or a face's nearest
      // point is on an edge too, and boxes that meet have an edge of one inside the other), so the
      // least of the 24 edge-to-box distances is theirs.
      const V3 ha = v3(a.core.half);
      n.dist2 = -1;
      for (int side = 0; side < 2; ++side) {
        const Pose& from = side == 0 ? pa : pb;  // the box whose edges are walked
        const Pose& into = side == 0 ? pb : pa;
        const V3 hf = side == 0 ? ha : h;
        const V3 hi = side == 0 ? h : ha;
        for (int axis = 0; axis < 3; ++axis)
          for (int corner = 0; corner < 4; ++corner) {
            V3 e0, e1;
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            e0[axis] = -hf[axis];
            e1[axis] = hf[axis];
            e0[u] = e1[u] = corner & 1 ? hf[u] : -hf[u];
            e0[w] = e1[w] = corner & 2 ? hf[w] : -hf[w];
            const V3 l0 = into.to_local(from.to_world(e0));
            const Nearest c = segment_box(l0, into.to_local(from.to_world(e1)) - l0, hi);
            if (n.dist2 >= 0 && c.dist2 >= n.dist2) continue;
            n.dist2 = c.dist2;
            n.on_a = side == 0 ? into.to_world(c.on_a) : into.to_world(c.on_b);
            n.on_b = side == 0 ? into.to_world(c.on_b) : into.to_world(c.on_a);
            if (n.dist2 == 0) return n;
          }
      }
      return n;
    }
    case Core::OTHER:
      break;
  }
  return n;
}

/// Bounds on the distance of a point or segment core `a` from a box core `b`, in the box's frame
/// (where segment_box measures it). Lower: the distance of the segment's bounding box, which
/// holds the segment; upper: the distance of the segment's centre, a point of it. Worked out in
/// double precision as segment_box's inputs are: the two agree to far below a micrometre.
CoreDistanceBounds segment_box_bounds(const Placed& a, const Placed& b) {
  const btMatrix3x3& ra = a.pose->getBasis();
  const btMatrix3x3& rb = b.pose->getBasis();
  const btVector3& oa = a.pose->getOrigin();
  const btVector3& ob = b.pose->getOrigin();
  const double dx = static_cast<double>(oa.x()) - ob.x();
  const double dy = static_cast<double>(oa.y()) - ob.y();
  const double dz = static_cast<double>(oa.z()) - ob.z();
  const int k = a.core.axis;
  const double hh = a.core.kind == Core::SEGMENT ? a.core.half[k] : 0.0;
  double lower = 0, upper = 0;
  for (int i = 0; i < 3; ++i) {
    const double bx = rb[0][i], by = rb[1][i], bz = rb[2][i];  // the box's axis i
    const double centre = bx * dx + by * dy + bz * dz;
    const double reach = hh * std::abs(bx * ra[0][k] + by * ra[1][k] + bz * ra[2][k]);
    const double out = std::abs(centre) - b.core.half[i];
    const double up = std::max(out, 0.0), low = std::max(out - reach, 0.0);
    upper += up * up;
    lower += low * low;
  }
  return {std::sqrt(lower), std::sqrt(upper)};
}

/// Bounds on the distance of two cores, `a` of a kind no later than `b`'s: a point or segment
/// against a box by segment_box_bounds; any other pair by bounding spheres about the centres,
/// below only (the bases are rotations to a float's precision, so a core's reach from its centre
/// in the world is its own to within a millionth).
CoreDistanceBounds bounds_ordered(const Placed& a, const Placed& b) {
  if (b.core.kind == Core::BOX && a.core.kind != Core::BOX) return segment_box_bounds(a, b);
  const V3 d = v3(a.pose->getOrigin()) - v3(b.pose->getOrigin());
  return {std::sqrt(dot(d, d)) - a.core.half.length() - b.core.half.length(),
          CoreDistanceBounds::kFar};
}

/// Bullet's answer for shapes without an exact test: the cores' distance by GJK, their overlap
/// by its penetration solver, the shapes in the order of `goes_first` and each search started
/// from the line between their centres. GJK stops with a distance a little too long at times,
/// so near touching a second search from its own nearest points has the last word.
bool gjk_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                 const btTransform& tb) {
  btGjkEpaSolver2::sResults r;
  btVector3 guess = tb.getOrigin() - ta.getOrigin();
  if (guess.length2() <= 0) guess = btVector3(1, 0, 0);
  const btScalar reach = a.getMarginNonVirtual() + b.getMarginNonVirtual();
  if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, r)) {
    if (r.distance >= reach + btScalar(1e-2)) return false;
    if (r.distance < reach) return true;
    const btVector3 again = r.witnesses[1] - r.witnesses[0];
    if (again.length2() <= 0) return true;
    btGjkEpaSolver2::sResults r2;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, again, r2)) return true;
    return std::min(r.distance, r2.distance) < reach;
  }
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

std::optional<CoreDistance> core_distance(const btConvexShape& a, const btTransform& ta,
                                          const btConvexShape& b, const btTransform& tb) {
  const Placed pa{core_of(a), &ta}, pb{core_of(b), &tb};
  if (pa.core.kind == Core::OTHER || pb.core.kind == Core::OTHER) return std::nullopt;
  const bool swapped = goes_first(pb, pa);
  const Nearest n = swapped ? nearest_ordered(pb, pa) : nearest_ordered(pa, pb);
  CoreDistance out;
  out.distance = static_cast<btScalar>(std::sqrt(n.dist2));
  out.on_a = bt(swapped ? n.on_b : n.on_a);
  out.on_b = bt(swapped ? n.on_a : n.on_b);
  return out;
}

CoreDistanceBounds core_distance_bounds(const btConvexShape& a, const btTransform& ta,
                                        const btConvexShape& b, const btTransform& tb) {
  const Placed pa{core_of(a), &ta}, pb{core_of(b), &tb};
  if (pa.core.kind == Core::OTHER || pb.core.kind == Core::OTHER) return {};
  return pa.core.kind <= pb.core.kind ? bounds_ordered(pa, pb) : bounds_ordered(pb, pa);
}

bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                    const btTransform& tb) {
  Placed pa{core_of(a), &ta}, pb{core_of(b), &tb};
  const bool swapped = goes_first(pb, pa);
  if (swapped) std::swap(pa, pb);
  const btConvexShape& first = swapped ? b : a;
  const btConvexShape& second = swapped ? a : b;
  if (pa.core.kind == Core::OTHER || pb.core.kind == Core::OTHER)
    return gjk_overlap(first, *pa.pose, second, *pb.pose);
  const double reach = static_cast<double>(pa.core.margin) + pb.core.margin;
  // A quick answer where the bounds on the cores' distance are clear of the margins' sum either
  // way (a racer well inside a zone or well away from it). The bounds are within a micrometre of
  // the distance nearest_ordered gives, so with room for that they decide as it would.
  const CoreDistanceBounds d = bounds_ordered(pa, pb);
  if (d.lower >= reach + 1e-4) return false;
  if (d.upper <= reach - 1e-4) return true;
  return nearest_ordered(pa, pb).dist2 < reach * reach;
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
