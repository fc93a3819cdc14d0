// The exact ray and overlap tests of boxes, spheres and capsules, by hand-worked cases and
// against Bullet's own iterative answers for random poses.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/shape_queries.h"

using engine::detail::convex_overlap;
using engine::detail::ray_hit;

namespace {

enum Kind { BOX, SPHERE, CAPSULE_X, CAPSULE_Y, CAPSULE_Z };

/// Box 2 × 1.2 × 0.8 (margin `box_margin`), sphere r 0.7, capsules r 0.4 with a cylinder of 1.2.
std::unique_ptr<btConvexShape> make(Kind k, float box_margin = 0.04f) {
  switch (k) {
    case BOX: {
      auto box = std::make_unique<btBoxShape>(btVector3(1, 0.6f, 0.4f));
      box->setMargin(box_margin);
      return box;
    }
    case SPHERE:
      return std::make_unique<btSphereShape>(0.7f);
    case CAPSULE_X:
      return std::make_unique<btCapsuleShapeX>(0.4f, 1.2f);
    case CAPSULE_Y:
      return std::make_unique<btCapsuleShape>(0.4f, 1.2f);
    case CAPSULE_Z:
      return std::make_unique<btCapsuleShapeZ>(0.4f, 1.2f);
  }
  return nullptr;
}

btTransform at(btVector3 p, btQuaternion q = btQuaternion::getIdentity()) {
  return btTransform(q, p);
}

btTransform random_pose(std::mt19937& rng, float spread) {
  std::uniform_real_distribution<float> u(-1, 1);
  btQuaternion q(u(rng), u(rng), u(rng), u(rng));
  if (q.length2() < 1e-3f) q = btQuaternion::getIdentity();
  return btTransform(q.normalized(), btVector3(u(rng), u(rng), u(rng)) * spread);
}

}  // namespace

TEST(ShapeQueries, RaysEnterShapesWhereGeometrySays) {
  const btQuaternion quarter_y(btVector3(0, 1, 0), SIMD_HALF_PI);
  struct Case {
    const char* name;
    Kind kind;
    btTransform pose;
    btVector3 from, to;
    float fraction;  // negative: no hit
    btVector3 normal;
  };
  const Case cases[] = {
      {"box face", BOX, at({0, 0, 0}), {-5, 0, 0}, {5, 0, 0}, 0.4f, {-1, 0, 0}},
      {"turned box, top",
       BOX,
       at({0, 0, 0}, quarter_y),
       {0.3f, 5, 0.5f},
       {0.3f, -5, 0.5f},
       0.44f,
       {0, 1, 0}},
      {"turned box, its long side across",
       BOX,
       at({0, 0, 0}, quarter_y),
       {0, 0, -5},
       {0, 0, 5},
       0.4f,
       {0, 0, -1}},
      {"starts inside the box", BOX, at({0, 0, 0}), {0.5f, 0, 0}, {5, 0, 0}, -1, {}},
      {"ends short of the box", BOX, at({0, 0, 0}), {-5, 0, 0}, {-1.5f, 0, 0}, -1, {}},
      {"parallel beside the box", BOX, at({0, 0, 0}), {-5, 0.7f, 0}, {5, 0.7f, 0}, -1, {}},
      {"sphere ahead", SPHERE, at({0, 0, 3}), {0, 0, 0}, {0, 0, 10}, 0.23f, {0, 0, -1}},
      {"sphere missed", SPHERE, at({0, 0, 3}), {0.8f, 0, 0}, {0.8f, 0, 10}, -1, {}},
      {"upright capsule, side",
       CAPSULE_Y,
       at({0, 0, 0}),
       {-5, 0.3f, 0},
       {5, 0.3f, 0},
       0.46f,
       {-1, 0, 0}},
      {"upright capsule, top cap",
       CAPSULE_Y,
       at({0, 0, 0}),
       {0, 5, 0},
       {0, -5, 0},
       0.4f,
       {0, 1, 0}},
      {"starts inside the capsule", CAPSULE_Y, at({0, 0, 0}), {0, 0.9f, 0}, {0, 5, 0}, -1, {}},
      // A ray down 0.3 beside the axis of a lying capsule meets its cap's sphere at y = 0.3.
      {"lying capsule, cap",
       CAPSULE_X,
       at({0, 0, 0}),
       {0.9f, 5, 0},
       {0.9f, -5, 0},
       (5 - std::sqrt(0.07f)) / 10,
       {0.3f / 0.4f, std::sqrt(0.07f) / 0.4f, 0}},
      {"lying capsule, beyond its end",
       CAPSULE_X,
       at({0, 0, 0}),
       {1.05f, 5, 0},
       {1.05f, -5, 0},
       -1,
       {}},
  };
  for (const Case& c : cases) {
    const auto shape = make(c.kind);
    const auto hit = ray_hit(*shape, c.pose, c.from, c.to);
    if (c.fraction < 0) {
      EXPECT_FALSE(hit) << c.name;
      continue;
    }
    ASSERT_TRUE(hit) << c.name;
    EXPECT_NEAR(hit->fraction, c.fraction, 1e-4f) << c.name;
    EXPECT_GT(hit->normal.dot(c.normal.normalized()), 0.9999f) << c.name;
  }
}

TEST(ShapeQueries, RayHitsAgreeWithBulletsRayTest) {
  // Rays from far outside aimed at a point inside the shape, at random poses: where they enter
  // agrees with Bullet's ray test. Bullet rounds a box's edges by its margin, so the boxes here
  // have none.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  for (const Kind kind : {BOX, SPHERE, CAPSULE_X, CAPSULE_Y, CAPSULE_Z}) {
    const auto shape = make(kind, 0);
    btCollisionObject object;
    object.setCollisionShape(shape.get());
    for (int i = 0; i < 300; ++i) {
      const btTransform pose = random_pose(rng, 3);
      object.setWorldTransform(pose);
      const btVector3 target = pose(btVector3(u(rng), u(rng), u(rng)) * 0.2f);
      const btVector3 from = target + btVector3(u(rng), u(rng), u(rng)).normalized() * 8;
      const btVector3 to = from + (target - from) * 1.5f;
      btCollisionWorld::ClosestRayResultCallback expected(from, to);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), &object,
                                      shape.get(), pose, expected);
      const auto hit = ray_hit(*shape, pose, from, to);
      ASSERT_TRUE(expected.hasHit()) << "shape " << kind << " ray " << i;
      ASSERT_TRUE(hit) << "shape " << kind << " ray " << i;
      EXPECT_NEAR(hit->fraction, expected.m_closestHitFraction, 2e-3f)
          << "shape " << kind << " ray " << i;
      // Bullet's normal is an estimate (off by tens of degrees on a box's face at times), so the
      // geometry's own is the reference: a box's face the point lies on, else the way from the
      // nearest point of the core (a centre, the capsule's segment).
      const btVector3 p = pose.invXform(from.lerp(to, hit->fraction));
      btVector3 local(0, 0, 0);
      if (kind == BOX) {
        const btVector3 half(1, 0.6f, 0.4f);
        const int face = (p / half).absolute().maxAxis();
        local[face] = p[face] > 0 ? 1 : -1;
      } else {
        btVector3 core(0, 0, 0);
        if (kind != SPHERE) {
          const int axis = kind - CAPSULE_X;
          core[axis] = std::clamp(p[axis], -0.6f, 0.6f);
        }
        local = p - core;
      }
      const btVector3 normal = pose.getBasis() * local;
      EXPECT_GT(hit->normal.dot(normal.normalized()), 0.9999f) << "shape " << kind << " ray " << i;
    }
  }
}

TEST(ShapeQueries, OverlapsAgreeWithBulletsDistance) {
  // Every pair of kinds at random poses near each other; Bullet's answer is the cores' GJK
  // distance against the two margins (its penetration solver when the cores meet). Pairs within a
  // millimetre of touching are left out: there both answers are rounding.
  std::mt19937 rng(11);
  const Kind kinds[] = {BOX, SPHERE, CAPSULE_X, CAPSULE_Y, CAPSULE_Z};
  int overlapping = 0, apart = 0;
  for (const Kind ka : kinds)
    for (const Kind kb : kinds) {
      const auto a = make(ka);
      const auto b = make(kb);
      for (int i = 0; i < 200; ++i) {
        const btTransform ta = random_pose(rng, 0.5f);
        const btTransform tb = random_pose(rng, 2);
        btGjkEpaSolver2::sResults r;
        bool expected;
        if (btGjkEpaSolver2::Distance(a.get(), ta, b.get(), tb, btVector3(1, 0, 0), r)) {
          const float gap = r.distance - a->getMargin() - b->getMargin();
          if (std::abs(gap) < 1e-3f) continue;
          expected = gap < 0;
        } else {
          expected = true;
        }
        (expected ? overlapping : apart)++;
        EXPECT_EQ(convex_overlap(*a, ta, *b, tb), expected)
            << "kinds " << ka << " and " << kb << ", pose " << i;
      }
    }
  EXPECT_GT(overlapping, 500) << "the poses should try both answers";
  EXPECT_GT(apart, 500);
}
