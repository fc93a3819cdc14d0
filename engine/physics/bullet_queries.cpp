// BulletWorld's queries: raycasts against solid colliders on a layer mask.
#include <cmath>
#include <cstdint>

#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_queries.h"

namespace engine::detail {

/// The nearest solid collider on the mask; compound children are filtered one by one. Boxes,
/// spheres and capsules are tested here, exactly (shape_queries.h), as the broadphase meets them:
/// Bullet's own ray test (a convex cast that iterates) is kept for any other shape.
class BulletWorld::RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(int mask, const btVector3& from, const btVector3& to)
      : from_(from), to_(to), mask_(static_cast<std::uint32_t>(mask)) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    ColliderEntry* e = nullptr;
    if (o->getUserIndex() == kColliderObject) {
      e = static_cast<ColliderEntry*>(o->getUserPointer());
    } else {
      // A body shaped by one collider is that collider: skip it here, before the shape test,
      // when the ray would not see it (a runner's ground probe starts inside its own capsule).
      const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
      if (b->compound) {
        bool bullets = false;  // a child only Bullet can test
        for (int i = 0; i < b->compound->getNumChildShapes(); ++i) {
          ColliderEntry* child = b->solids[static_cast<std::size_t>(i)];
          if (child->trigger || !seen(child->layer)) continue;
          const btCollisionShape& shape = *b->compound->getChildShape(i);
          if (!has_exact_ray_test(shape)) {
            bullets = true;
            continue;
          }
          test(shape, o->getWorldTransform() * b->compound->getChildTransform(i), o, child);
        }
        return bullets;  // Bullet tests every child again; addSingleResult keeps the nearest
      }
      if (b->solids.empty()) return false;  // an empty shape: nothing to hit
      e = b->solids.front();
    }
    if (e->trigger || !seen(e->layer)) return false;
    const btCollisionShape& shape = *o->getCollisionShape();
    if (!has_exact_ray_test(shape)) return true;
    test(shape, o->getWorldTransform(), o, e);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = collider_of(r.m_collisionObject, child);
    if (!e || e->trigger || !seen(e->layer) || (hit && r.m_hitFraction >= m_closestHitFraction))
      return m_closestHitFraction;
    hit = e;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normal_in_world
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  ColliderEntry* hit = nullptr;
  btVector3 normal{0, 0, 0};

 private:
  bool seen(int layer) const { return (mask_ >> layer) & 1u; }
  /// Keeps the shape's hit if it is the nearest so far (the broadphase calls are const).
  void test(const btCollisionShape& shape, const btTransform& pose, const btCollisionObject* o,
            ColliderEntry* e) const {
    const auto h = ray_hit(shape, pose, from_, to_);
    if (!h || (hit && h->fraction >= m_closestHitFraction)) return;
    auto& self = const_cast<RayCallback&>(*this);
    self.hit = e;
    self.m_closestHitFraction = h->fraction;
    self.m_collisionObject = o;
    self.normal = h->normal;
  }
  btVector3 from_, to_;
  std::uint32_t mask_;
};

std::optional<RaycastHit> BulletWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                               int layer_mask, bool sync) {
  const Vec3 dir = normalized(direction);
  if (dir == Vec3(0) || !(max_distance > 0) || !std::isfinite(origin.x) ||
      !std::isfinite(origin.y) || !std::isfinite(origin.z))
    return std::nullopt;
  const float length = std::min(max_distance, PhysicsWorld::kMaxRayLength);
  if (sync) sync_structure();
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + dir * length);
  RayCallback cb(layer_mask, from, to);
  world_->rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  RaycastHit hit;
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = normalized(to_vec(cb.normal));
  hit.collider = cb.hit->collider;
  return hit;
}

}  // namespace engine::detail
