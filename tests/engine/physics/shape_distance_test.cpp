// The exact core distances and overlaps of boxes, spheres and capsules against a reference
// written here a different way (the nearest point of a box by clamping along its world axes, of
// a segment by minimising over its length), over many random poses drawn by the test's own
// generator, both ways round, with poses placed on purpose within a hair of touching.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/physics/shape_queries.h"
#include "random_poses.h"

using engine::detail::convex_overlap;
using engine::detail::core_distance;
using engine::detail::core_distance_bounds;

namespace {

struct D3 {
  double x = 0, y = 0, z = 0;
};
D3 operator+(D3 a, D3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(D3 a, D3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(D3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
double dot(D3 a, D3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(D3 a) {
  return std::sqrt(dot(a, a));
}
D3 d3(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

/// A core in world space: a point, a segment (`p` to `q`) or a box (centre `p`, unit `axis`
/// vectors, half extents `half`).
struct RefCore {
  enum Kind { POINT, SEGMENT, BOX } kind;
  D3 p, q;
  D3 axis[3];
  double half[3] = {0, 0, 0};
};

/// The point of a box nearest `x`: clamped along each of its axes.
D3 box_nearest(const RefCore& b, D3 x) {
  D3 out = b.p;
  for (int i = 0; i < 3; ++i)
    out = out + b.axis[i] * std::clamp(dot(x - b.p, b.axis[i]), -b.half[i], b.half[i]);
  return out;
}

/// The least of a convex function on [0, 1] by golden-section search.
template <typename F>
double minimise(F&& f, double& at) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  double lo = 0, hi = 1;
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  double f1 = f(x1), f2 = f(x2);
  for (int i = 0; i < 70; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = f(x2);
    }
  }
  double best = f1 <= f2 ? x1 : x2, fbest = std::min(f1, f2);
  for (const double end : {0.0, 1.0})  // the least may sit at an end of a flat stretch
    if (const double fe = f(end); fe < fbest) {
      fbest = fe;
      best = end;
    }
  at = best;
  return fbest;
}

struct RefNearest {
  double distance;
  D3 on_a, on_b;
};

/// The point of `c` nearest `x` (a segment's by minimising along it).
D3 nearest_on(const RefCore& c, D3 x) {
  switch (c.kind) {
    case RefCore::POINT:
      return c.p;
    case RefCore::BOX:
      return box_nearest(c, x);
    case RefCore::SEGMENT: {
      double t;
      minimise([&](double s) { return length(c.p + (c.q - c.p) * s - x); }, t);
      return c.p + (c.q - c.p) * t;
    }
  }
  return c.p;
}

/// The segment `p`–`q` against core `b`: the distance minimised along the segment.
RefNearest segment_against(D3 p, D3 q, const RefCore& b) {
  double t;
  const double d = minimise(
      [&](double s) {
        const D3 x = p + (q - p) * s;
        return length(x - nearest_on(b, x));
      },
      t);
  const D3 x = p + (q - p) * t;
  return {d, x, nearest_on(b, x)};
}

RefNearest reference(const RefCore& a, const RefCore& b);

RefNearest flipped(RefNearest n) {
  std::swap(n.on_a, n.on_b);
  return n;
}

RefNearest reference(const RefCore& a, const RefCore& b) {
  if (a.kind == RefCore::POINT) {
    const D3 y = nearest_on(b, a.p);
    return {length(a.p - y), a.p, y};
  }
  if (b.kind == RefCore::POINT) return flipped(reference(b, a));
  if (a.kind == RefCore::SEGMENT) return segment_against(a.p, a.q, b);
  if (b.kind == RefCore::SEGMENT) return flipped(reference(b, a));
  // Two boxes: along every edge of each against the other.
  RefNearest best{1e300, {}, {}};
  for (int side = 0; side < 2; ++side) {
    const RefCore& from = side == 0 ? a : b;
    const RefCore& other = side == 0 ? b : a;
    for (int k = 0; k < 3; ++k)
      for (int corner = 0; corner < 4; ++corner) {
        const int u = (k + 1) % 3, w = (k + 2) % 3;
        const D3 base = from.p + from.axis[u] * (corner & 1 ? from.half[u] : -from.half[u]) +
                        from.axis[w] * (corner & 2 ? from.half[w] : -from.half[w]);
        const RefNearest n = segment_against(base - from.axis[k] * from.half[k],
                                             base + from.axis[k] * from.half[k], other);
        if (n.distance < best.distance) best = side == 0 ? n : flipped(n);
      }
  }
  return best;
}

enum Kind { BOX, SPHERE, CAPSULE };

/// A shape of `kind` with random sizes, and its core as the reference sees it.
struct Shape {
  std::unique_ptr<btConvexShape> shape;
  double margin = 0;
  RefCore core_at(const btTransform& pose) const {
    RefCore c{};
    const D3 centre = d3(pose.getOrigin());
    const btMatrix3x3& m = pose.getBasis();
    switch (shape->getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE:
        c.kind = RefCore::POINT;
        c.p = centre;
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(*shape);
        const int up = cap.getUpAxis();
        const D3 axis = d3(m.getColumn(up)) * cap.getHalfHeight();
        c.kind = RefCore::SEGMENT;
        c.p = centre - axis;
        c.q = centre + axis;
        break;
      }
      default: {
        const auto& box = static_cast<const btBoxShape&>(*shape);
        c.kind = RefCore::BOX;
        c.p = centre;
        for (int i = 0; i < 3; ++i) {
          c.axis[i] = d3(m.getColumn(i));
          c.half[i] = box.getHalfExtentsWithoutMargin()[i];
        }
        break;
      }
    }
    return c;
  }
};

Shape random_shape(Kind kind, Draws& r) {
  Shape s;
  switch (kind) {
    case BOX: {
      const float margin = static_cast<float>(r.range(0.01, 0.06));
      auto box = std::make_unique<btBoxShape>(btVector3(static_cast<float>(r.range(0.06, 1.5)),
                                                        static_cast<float>(r.range(0.06, 1.5)),
                                                        static_cast<float>(r.range(0.06, 1.5))));
      box->setMargin(margin);
      s.shape = std::move(box);
      break;
    }
    case SPHERE:
      s.shape = std::make_unique<btSphereShape>(static_cast<float>(r.range(0.05, 1)));
      break;
    case CAPSULE: {
      const float radius = static_cast<float>(r.range(0.05, 0.6));
      const float height = static_cast<float>(r.range(0, 2));
      const int up = r.below(3);
      if (up == 0) s.shape = std::make_unique<btCapsuleShapeX>(radius, height);
      if (up == 1) s.shape = std::make_unique<btCapsuleShape>(radius, height);
      if (up == 2) s.shape = std::make_unique<btCapsuleShapeZ>(radius, height);
      break;
    }
  }
  s.margin = kind == BOX      ? s.shape->getMargin()
             : kind == SPHERE ? static_cast<btSphereShape&>(*s.shape).getRadius()
                              : static_cast<btCapsuleShape&>(*s.shape).getRadius();
  return s;
}

}  // namespace

// The fault this was written for: a box trigger that missed a capsule overlapping it by about a
// centimetre when the box was asked first.
TEST(ShapeDistance, TheBoxThatMissedATouchingCapsule) {
  Shape box, capsule;
  auto box_shape = std::make_unique<btBoxShape>(btVector3(1, 0.6f, 0.4f));
  box_shape->setMargin(0.04f);
  box.shape = std::move(box_shape);
  capsule.shape = std::make_unique<btCapsuleShape>(0.4f, 1.2f);
  const btTransform box_pose(btQuaternion(0.7587f, -0.1524f, 0.5236f, 0.3564f).normalized(),
                             btVector3(-0.2334f, -0.0121f, 0.3485f));
  const btTransform capsule_pose(btQuaternion(-0.1775f, -0.5875f, -0.5154f, 0.5981f).normalized(),
                                 btVector3(-0.2687f, 1.0726f, -0.0436f));
  EXPECT_TRUE(convex_overlap(*box.shape, box_pose, *capsule.shape, capsule_pose));
  EXPECT_TRUE(convex_overlap(*capsule.shape, capsule_pose, *box.shape, box_pose));
  const auto d = core_distance(*box.shape, box_pose, *capsule.shape, capsule_pose);
  ASSERT_TRUE(d);
  const RefNearest ref = reference(box.core_at(box_pose), capsule.core_at(capsule_pose));
  EXPECT_NEAR(d->distance, ref.distance, 1e-5);
  EXPECT_NEAR(ref.distance, 0.430, 0.002);  // the margins sum to 0.44
}

TEST(ShapeDistance, EveryPairAgreesWithTheReferenceBothWaysRound) {
  struct Pair {
    Kind a, b;
    const char* name;
  };
  const Pair pairs[] = {{CAPSULE, BOX, "capsule-box"},       {CAPSULE, CAPSULE, "capsule-capsule"},
                        {SPHERE, BOX, "sphere-box"},         {BOX, BOX, "box-box"},
                        {SPHERE, CAPSULE, "sphere-capsule"}, {SPHERE, SPHERE, "sphere-sphere"}};
  constexpr int kPoses = 100000;
  std::uint64_t seed = 1;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    Draws r(seed++);
    int failures = 0, near_touching = 0, overlapping = 0, apart = 0;
    for (int i = 0; i < kPoses && failures < 10; ++i) {
      const Shape a = random_shape(pair.a, r);
      const Shape b = random_shape(pair.b, r);
      const btTransform ta = random_pose(r, 0.5);
      btTransform tb = random_pose(r, 2.5);
      RefNearest ref = reference(a.core_at(ta), b.core_at(tb));
      const double reach = a.margin + b.margin;
      // Every other pose is moved along the line of its nearest points to within a hair of
      // touching (one side or the other): the distance becomes what was asked for exactly.
      if (i % 2 == 1 && ref.distance > 1e-3) {
        const double gap = (r.below(2) ? 1 : -1) * std::pow(10.0, r.range(-4.5, -2));
        const D3 dir = (ref.on_b - ref.on_a) * (1 / ref.distance);
        const D3 move = dir * (reach + gap - ref.distance);
        tb.setOrigin(tb.getOrigin() + btVector3(static_cast<float>(move.x),
                                                static_cast<float>(move.y),
                                                static_cast<float>(move.z)));
        ref = reference(a.core_at(ta), b.core_at(tb));
        ++near_touching;
      }
      const auto ab = core_distance(*a.shape, ta, *b.shape, tb);
      const auto ba = core_distance(*b.shape, tb, *a.shape, ta);
      const bool o_ab = convex_overlap(*a.shape, ta, *b.shape, tb);
      const bool o_ba = convex_overlap(*b.shape, tb, *a.shape, ta);
      bool ok = ab && ba && ab->distance == ba->distance && ab->on_a == ba->on_b &&
                ab->on_b == ba->on_a && o_ab == o_ba &&
                std::abs(ab->distance - ref.distance) <= 2e-5 * (1 + ref.distance);
      // Where the reference is clearly on one side of touching, the overlap says the same.
      if (ok && std::abs(ref.distance - reach) > 2e-5) {
        ok = o_ab == (ref.distance < reach);
        (o_ab ? overlapping : apart)++;
      }
      // The nearest points are on the cores and as far apart as the distance says.
      if (ok) {
        const RefCore ca = a.core_at(ta), cb = b.core_at(tb);
        const D3 pa = d3(ab->on_a), pb = d3(ab->on_b);
        ok = length(pa - nearest_on(ca, pa)) < 1e-4 && length(pb - nearest_on(cb, pb)) < 1e-4 &&
             std::abs(length(pa - pb) - ab->distance) < 1e-4;
      }
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "pose " << i << ": reference " << ref.distance << ", ours "
                      << (ab ? ab->distance : -1) << " / " << (ba ? ba->distance : -1)
                      << ", overlap " << o_ab << " / " << o_ba << ", margins " << reach;
      }
    }
    EXPECT_GT(near_touching, kPoses / 3) << "poses moved next to touching";
    EXPECT_GT(overlapping, kPoses / 10);
    EXPECT_GT(apart, kPoses / 10);
  }
}

// The quick bounds that decide pairs before the exact distance: the lower never above the
// distance and the upper never below it (beyond a micrometre of rounding), both ways round, for
// poses near the origin and far out on a course, apart, overlapping and within a hair of
// touching; and they do decide most pairs clearly apart (a point or segment against a box also
// those clearly overlapping).
TEST(ShapeDistance, TheQuickBoundsHoldTheDistance) {
  struct Pair {
    Kind a, b;
    const char* name;
    bool upper;  // has an upper bound
  };
  const Pair pairs[] = {
      {CAPSULE, BOX, "capsule-box", true},        {CAPSULE, CAPSULE, "capsule-capsule", false},
      {SPHERE, BOX, "sphere-box", true},          {BOX, BOX, "box-box", false},
      {SPHERE, CAPSULE, "sphere-capsule", false}, {SPHERE, SPHERE, "sphere-sphere", false}};
  constexpr int kPoses = 40000;
  std::uint64_t seed = 101;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.name);
    Draws r(seed++);
    int failures = 0, apart = 0, turned_away = 0, inside = 0, taken_in = 0;
    for (int i = 0; i < kPoses && failures < 10; ++i) {
      const Shape a = random_shape(pair.a, r);
      const Shape b = random_shape(pair.b, r);
      btTransform ta = random_pose(r, 0.5);
      btTransform tb = random_pose(r, r.range(0.5, 6));
      if (i % 3 == 1) {  // within a hair of touching, one side or the other
        const RefNearest ref = reference(a.core_at(ta), b.core_at(tb));
        if (ref.distance > 1e-3) {
          const double gap = (r.below(2) ? 1 : -1) * std::pow(10.0, r.range(-6, -2));
          const D3 dir = (ref.on_b - ref.on_a) * (1 / ref.distance);
          const D3 move = dir * (a.margin + b.margin + gap - ref.distance);
          tb.setOrigin(tb.getOrigin() + btVector3(static_cast<float>(move.x),
                                                  static_cast<float>(move.y),
                                                  static_cast<float>(move.z)));
        }
      }
      if (i % 4 == 2) {  // far out on a course
        const btVector3 far(-412.5f, 37.25f, 860.75f);
        ta.setOrigin(ta.getOrigin() + far);
        tb.setOrigin(tb.getOrigin() + far);
      }
      const auto d = core_distance(*a.shape, ta, *b.shape, tb);
      ASSERT_TRUE(d);
      const auto ab = core_distance_bounds(*a.shape, ta, *b.shape, tb);
      const auto ba = core_distance_bounds(*b.shape, tb, *a.shape, ta);
      if (ab.lower > d->distance + 1e-6 || ba.lower > d->distance + 1e-6 ||
          ab.upper < d->distance - 1e-6 || ba.upper < d->distance - 1e-6) {
        ++failures;
        ADD_FAILURE() << "pose " << i << ": distance " << d->distance << ", bounds " << ab.lower
                      << " .. " << ab.upper << " / " << ba.lower << " .. " << ba.upper;
      }
      if (d->distance > 1.0) {
        ++apart;
        if (ab.lower > 0.5) ++turned_away;
      }
      if (d->distance == 0) {
        ++inside;
        if (ab.upper < 0.2) ++taken_in;
      }
    }
    EXPECT_GT(apart, kPoses / 10);
    EXPECT_GT(turned_away, apart / 3) << "pairs a metre apart or more that the bound turns away";
    if (pair.upper) {
      EXPECT_GT(taken_in, inside / 3) << "cores that meet, bounded above";
    }
  }
}
