#pragma once
// What the bare-Bullet baselines of the benchmarks share: a plain Bullet world set up the way our
// physics layer sets up its own (gravity, static boxes refreshed only when they move, the same
// collision groups for statics), and the conversions to Bullet's types.

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace bench {

inline btVector3 bt(engine::Vec3 v) {
  return {v.x, v.y, v.z};
}
inline engine::Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

/// The group of the statics a ground ray sees.
constexpr int kGroundGroup = 64;
/// Every group a static object can be in: statics never pair with statics, as in our layer.
constexpr int kStaticGroups =
    btBroadphaseProxy::StaticFilter | btBroadphaseProxy::SensorTrigger | kGroundGroup;

/// Bullet's world with its default parts.
struct BareBulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  BareBulletWorld() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
  }
  BareBulletWorld(const BareBulletWorld&) = delete;
  BareBulletWorld& operator=(const BareBulletWorld&) = delete;
};

}  // namespace bench
