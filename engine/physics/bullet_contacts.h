#pragma once
// Private to engine/physics: the Bullet hooks that decide which pairs exist (the broadphase
// filter) and how each pair is tested (the dispatcher). The contact bookkeeping they feed lives
// in bullet_contacts.cpp.

#include <memory>
#include <vector>

#include "engine/physics/bullet_world.h"
#include "engine/physics/exact_contacts.h"

namespace engine::detail {

/// Decides in the broadphase which pairs exist at all.
class BulletWorld::Filter : public btOverlapFilterCallback {
 public:
  explicit Filter(const BulletWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Static colliders (and only they) are in the static group: a moved static meets every
    // static near it here, so this test comes first and needs nothing but the proxies.
    if ((p0->m_collisionFilterGroup & p1->m_collisionFilterGroup &
         btBroadphaseProxy::StaticFilter) != 0)
      return false;  // nothing moves: static against static
    const Info a = info_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Info b = info_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.body && !b.body) return false;  // nothing moves: static against static
    if (a.body == b.body) return false;    // one body's own parts
    if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic)
      return false;  // kinematic/static solids
    return world_.layers_collide(a.layer, b.layer);
  }

 private:
  const BulletWorld& world_;
};

/// Runs the narrowphase whenever either side is awake, including a kinematic trigger against a
/// static one (Bullet's default would also warn about those). A pair with a trigger on either
/// side only asks whether the shapes overlap (BulletWorld::overlap_trigger): Bullet's own
/// narrowphase would work out contact points, by its costly penetration solver for a racer deep
/// inside a zone, that nobody reads. Capsule–box, capsule–capsule and sphere–box pairs (racers
/// on floors, against walls and each other) get their contact from the exact core distance
/// (exact_contacts.h) instead of GJK.
class BulletWorld::Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, BulletWorld& world)
      : btCollisionDispatcher(config), world_(world) {
    setNearCallback(&near_callback);
    exact_ = register_exact_contacts(*this, *config);
  }
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return (a->isActive() || b->isActive()) && a->checkCollideWith(b) && b->checkCollideWith(a);
  }

 private:
  static bool is_trigger(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject &&
           static_cast<const ColliderEntry*>(o->getUserPointer())->trigger;
  }
  static void near_callback(btBroadphasePair& pair, btCollisionDispatcher& d,
                            const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!is_trigger(o0) && !is_trigger(o1)) {
      defaultNearCallback(pair, d, info);
      return;
    }
    if (pair.m_algorithm) {  // the pair was solid when it met (a collider became a trigger)
      pair.m_algorithm->~btCollisionAlgorithm();
      d.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    if (d.needsCollision(o0, o1)) static_cast<Dispatcher&>(d).world_.overlap_trigger(o0, o1);
  }
  BulletWorld& world_;
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> exact_;
};

}  // namespace engine::detail
