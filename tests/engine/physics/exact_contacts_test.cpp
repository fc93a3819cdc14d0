// The exact contacts of capsules, spheres and boxes against Bullet's GJK with its penetration
// solver over random poses (depth, normal, point), and in a world: a capsule resting on a box and
// one pushed against another stay where Bullet's own algorithms keep them.

#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/exact_contacts.h"
#include "random_poses.h"

using engine::detail::exact_contact;
using engine::detail::ExactContact;

namespace {

enum Kind { BOX, SPHERE, CAPSULE };

std::unique_ptr<btConvexShape> random_shape(Kind k, Draws& r) {
  if (k == BOX) {
    auto b =
        std::make_unique<btBoxShape>(btVector3(r.range(0.2, 3), r.range(0.1, 1), r.range(0.2, 3)));
    b->setMargin(0.04f);
    return b;
  }
  if (k == SPHERE) return std::make_unique<btSphereShape>(r.range(0.1, 0.8));
  return std::make_unique<btCapsuleShape>(r.range(0.2, 0.6), r.range(0.2, 1.5));
}

}  // namespace

TEST(ExactContacts, AgreeWithBulletsGjkOverRandomPoses) {
  const Kind pairs[][2] = {
      {CAPSULE, BOX}, {BOX, CAPSULE}, {CAPSULE, CAPSULE}, {SPHERE, BOX}, {BOX, SPHERE}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << "kinds " << p[0] << " and " << p[1]);
    Draws r(7 + static_cast<std::uint64_t>(p[0] * 3 + p[1]));
    int compared = 0, points_apart = 0;
    for (int i = 0; i < 20000; ++i) {
      const auto a = random_shape(p[0], r);
      const auto b = random_shape(p[1], r);
      const btTransform ta = random_pose(r, 0.5f), tb = random_pose(r, 2.5f);
      ExactContact ours;
      // Only poses near touching make contacts; cores that meet are left to the fallback.
      if (!exact_contact(*a, ta, *b, tb, ours) || ours.distance > 0.3f) continue;
      btVoronoiSimplexSolver simplex;
      btGjkEpaPenetrationDepthSolver epa;
      btGjkPairDetector gjk(a.get(), b.get(), &simplex, &epa);
      btGjkPairDetector::ClosestPointInput in;
      in.m_transformA = ta;
      in.m_transformB = tb;
      btPointCollector bullet;
      gjk.getClosestPoints(in, bullet, nullptr);
      ASSERT_TRUE(bullet.m_hasResult) << "pose " << i;
      ++compared;
      EXPECT_NEAR(ours.distance, bullet.m_distance, 1e-4) << "pose " << i;
      EXPECT_GT(ours.normal_on_b.dot(bullet.m_normalOnBInWorld), 0.999f) << "pose " << i;
      // Where a face lies parallel to a capsule or an edge the nearest points are not one point:
      // then ours is one of them, as good as Bullet's (the same distance across to A).
      if ((ours.point_on_b - bullet.m_pointInWorld).length() > 2e-3f) ++points_apart;
      const btVector3 on_a = ours.point_on_b + ours.normal_on_b * ours.distance;
      ExactContact back;
      ASSERT_TRUE(exact_contact(*b, tb, *a, ta, back));
      EXPECT_NEAR(back.distance, ours.distance, 1e-5) << "pose " << i;
      EXPECT_LT((back.point_on_b - on_a).length(), 1e-3f) << "pose " << i;
    }
    EXPECT_GT(compared, 2000);
    EXPECT_LT(points_apart, compared / 50);
  }
}

namespace {

/// A small world with Bullet's default configuration and, when asked, the exact contacts.
struct World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> exact;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  explicit World(bool with_exact) {
    if (with_exact) exact = engine::detail::register_exact_contacts(dispatcher, config);
    world.setGravity(btVector3(0, -9.81f, 0));
  }
  ~World() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody& add(std::unique_ptr<btCollisionShape> shape, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    shapes.push_back(std::move(shape));
    world.addRigidBody(bodies.back().get());
    return *bodies.back();
  }
};

}  // namespace

// A capsule dropped on a box floor, a sphere beside it, and a capsule pushed into the first: after
// two seconds each rests where it rests with Bullet's own algorithms, within a millimetre.
TEST(ExactContacts, RestingBodiesSettleWhereBulletsOwnAlgorithmsPutThem) {
  btVector3 rest[2][3];
  for (int exact = 0; exact < 2; ++exact) {
    World w(exact == 1);
    auto floor = std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10));
    w.add(std::move(floor), 0, btVector3(0, -0.5f, 0));
    btRigidBody& a = w.add(std::make_unique<btCapsuleShape>(0.5f, 1.0f), 1, btVector3(0, 1.2f, 0));
    btRigidBody& s = w.add(std::make_unique<btSphereShape>(0.4f), 1, btVector3(3, 1, 0));
    btRigidBody& b =
        w.add(std::make_unique<btCapsuleShape>(0.5f, 1.0f), 1, btVector3(0.9f, 1.2f, 0));
    a.setAngularFactor(0);
    b.setAngularFactor(0);
    a.setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < 120; ++i) {
      b.applyCentralForce(btVector3(-2, 0, 0));
      w.world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
    }
    rest[exact][0] = a.getWorldTransform().getOrigin();
    rest[exact][1] = s.getWorldTransform().getOrigin();
    rest[exact][2] = b.getWorldTransform().getOrigin();
  }
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(rest[1][k].y(), rest[0][k].y(), 1e-3f);
  }
  EXPECT_NEAR(rest[1][0].y(), 1.0f, 0.02f);  // on the floor: half height plus radius
  EXPECT_NEAR(rest[1][1].y(), 0.4f, 0.02f);
  EXPECT_GT(rest[1][2].x() - rest[1][0].x(),
            0.98f);  // the two capsules do not pass into each other
}
