// BulletWorld's queries: raycasts against solid colliders on a layer mask, through the ray trees
// (solid statics, bodies) rather than Bullet's broadphase, which also walks every trigger.
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_queries.h"

namespace engine::detail {

/// The nearest solid collider on the mask; compound children are filtered one by one. Boxes,
/// spheres and capsules are tested here, exactly (shape_queries.h), as the ray trees meet them:
/// Bullet's own ray test (a convex cast that iterates) is kept for any other shape. Of two hits
/// at the same distance the collider enabled first wins, whatever order the trees are walked in.
class BulletWorld::RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(int mask, const btVector3& from, const btVector3& to)
      : from_(from), to_(to), mask_(static_cast<std::uint32_t>(mask)) {
    // The ray's terms as Bullet's broadphase works them out, so a leaf's box meets the same rays.
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      inverse_[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      signs_[i] = inverse_[i] < btScalar(0);
    }
    lambda_max_ = dir.dot(to - from);
  }
  /// Tests every leaf of `tree` whose box the ray meets, as btDbvt::rayTestInternal walks them
  /// (the same box test, the same order), without its virtual call per leaf. A ray that only asks
  /// whether it hits anything stops at the first hit.
  void cast(const btDbvt& tree, btAlignedObjectArray<const btDbvtNode*>& stack) {
    if (!tree.m_root || (any_ && hit)) return;
    int depth = 1;
    if (stack.size() < kStack) stack.resize(kStack);
    stack[0] = tree.m_root;
    do {
      const btDbvtNode* node = stack[--depth];
      if (!meets(*node)) continue;
      if (node->isinternal()) {
        if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
        stack[depth++] = node->childs[0];
        stack[depth++] = node->childs[1];
        continue;
      }
      leaf(*static_cast<btCollisionObject*>(node->data));
      if (any_ && hit) return;
    } while (depth);
  }
  /// Tests one leaf of a tree the ray walks, as the walk would: only if the ray meets its box.
  /// The walk would meet it too: the box of each node above a leaf holds the leaf's, and the box
  /// test's roundings are monotonic in the box's bounds, so a ray that passes a leaf's box test
  /// passes each of theirs.
  void visit(const btDbvtNode& leaf_node) {
    if (meets(leaf_node)) leaf(*static_cast<btCollisionObject*>(leaf_node.data));
  }
  /// Stops the walks at the first hit (which is then any hit, not the nearest).
  void stop_at_first_hit() { any_ = true; }
  /// A raycast of the world `w` (see BulletWorld::raycast), the nearest hit written to `out`; or,
  /// with `any`, whether anything is hit at all, the walk stopping at the first hit.
  static bool run(BulletWorld& w, Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                  bool sync, bool any, RaycastHit* out, RayHint* hint = nullptr);
  /// Whether any of the rays from `origins` hits (see BulletWorld::rays_hit).
  static bool run_many(BulletWorld& w, std::span<const Vec3> origins, Vec3 direction,
                       float max_distance, int layer_mask, RayHint* hint);
  /// Whether this ray hits the solid static `hint` names (the same enabling of it: ids are fresh
  /// on each), tested as the walk would test it. It is a leaf of a tree the walk takes when its
  /// layer is on the mask, so a hit here is one the walk would have found.
  bool hits_hint(const BulletWorld& w, const RayHint& hint) {
    if (!hint.id || hint.slot >= w.colliders_.size()) return false;
    const ColliderEntry& e = *w.colliders_[hint.slot];
    if (e.id != hint.id || !e.ray_leaf || !((mask_ >> e.ray_layer) & 1u)) return false;
    visit(*e.ray_leaf);
    return hit != nullptr;
  }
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
    if (!e || e->trigger || !seen(e->layer) || !nearer(r.m_hitFraction, e))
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
  static constexpr int kStack = btDbvt::DOUBLE_STACKSIZE;
  /// btDbvt::rayTestInternal's box test of a node.
  bool meets(const btDbvtNode& node) const {
    const btVector3 bounds[2] = {node.volume.Mins(), node.volume.Maxs()};
    btScalar tmin = 1;
    return btRayAabb2(from_, inverse_, signs_, bounds, tmin, 0, lambda_max_);
  }
  /// Each leaf met: tested here, or by Bullet's ray test for shapes without an exact one.
  void leaf(btCollisionObject& o) {
    if (!RayCallback::needsCollision(o.getBroadphaseHandle())) return;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from_),
                                    btTransform(btQuaternion::getIdentity(), to_), &o,
                                    o.getCollisionShape(), o.getWorldTransform(), *this);
  }
  bool seen(int layer) const { return (mask_ >> layer) & 1u; }
  bool nearer(btScalar fraction, const ColliderEntry* e) const {
    return !hit || fraction < m_closestHitFraction ||
           (fraction == m_closestHitFraction && e->id < hit->id);
  }
  /// Keeps the shape's hit if it is the nearest so far (the broadphase calls are const).
  void test(const btCollisionShape& shape, const btTransform& pose, const btCollisionObject* o,
            ColliderEntry* e) const {
    const auto h = ray_hit(shape, pose, from_, to_);
    if (!h || !nearer(h->fraction, e)) return;
    auto& self = const_cast<RayCallback&>(*this);
    self.hit = e;
    self.m_closestHitFraction = h->fraction;
    self.m_collisionObject = o;
    self.normal = h->normal;
  }
  btVector3 from_, to_;
  std::uint32_t mask_;
  btVector3 inverse_;
  unsigned signs_[3] = {0, 0, 0};
  btScalar lambda_max_ = 0;
  bool any_ = false;
};

bool BulletWorld::RayCallback::run(BulletWorld& w, Vec3 origin, Vec3 direction, float max_distance,
                                   int layer_mask, bool sync, bool any, RaycastHit* out,
                                   RayHint* hint) {
  const Vec3 dir = normalized(direction);
  if (dir == Vec3(0) || !(max_distance > 0) || !std::isfinite(origin.x) ||
      !std::isfinite(origin.y) || !std::isfinite(origin.z))
    return false;
  const float length = std::min(max_distance, PhysicsWorld::kMaxRayLength);
  if (sync) w.sync_structure();
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + dir * length);
  if (w.ray_bodies_stale_) w.refresh_ray_bodies();
  RayCallback cb(layer_mask, from, to);
  if (any) cb.stop_at_first_hit();
  const auto mask = static_cast<std::uint32_t>(layer_mask);
  if (any && hint && cb.hits_hint(w, *hint)) return true;
  // Only the trees that hold something the mask sees: which hit is the nearest does not depend
  // on the order they are walked in (equal distances go to the collider enabled first).
  if (mask & w.ray_body_layers_) cb.cast(w.ray_bodies_, w.ray_stack_);
  for (std::uint32_t layers = mask & w.ray_static_layers_; layers; layers &= layers - 1)
    cb.cast(w.ray_statics_[static_cast<std::size_t>(std::countr_zero(layers))].tree, w.ray_stack_);
  if (!cb.hit) return false;
  if (hint && cb.hit->ray_leaf) {
    hint->slot = cb.hit->slot;
    hint->id = cb.hit->id;
  }
  if (out) {
    out->distance = cb.m_closestHitFraction * length;
    out->point = origin + dir * out->distance;
    out->normal = normalized(to_vec(cb.normal));
    out->collider = cb.hit->collider;
  }
  return true;
}

std::optional<RaycastHit> BulletWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                               int layer_mask, bool sync) {
  RaycastHit hit;
  if (!RayCallback::run(*this, origin, direction, max_distance, layer_mask, sync, false, &hit))
    return std::nullopt;
  return hit;
}

bool BulletWorld::RayCallback::run_many(BulletWorld& w, std::span<const Vec3> origins,
                                        Vec3 direction, float max_distance, int layer_mask,
                                        RayHint* hint) {
  const Vec3 dir = normalized(direction);
  if (dir == Vec3(0) || !(max_distance > 0)) return false;
  const float length = std::min(max_distance, PhysicsWorld::kMaxRayLength);
  w.sync_structure();
  if (w.ray_bodies_stale_) w.refresh_ray_bodies();
  // Each ray tries the hint first, and the box that holds every ray is made.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  bool some = false;
  for (const Vec3& origin : origins) {
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) continue;
    const btVector3 from = to_bt(origin);
    const btVector3 to = to_bt(origin + dir * length);
    if (hint) {
      RayCallback cb(layer_mask, from, to);
      cb.stop_at_first_hit();
      if (cb.hits_hint(w, *hint)) return true;
    }
    lo.setMin(from);
    lo.setMin(to);
    hi.setMax(from);
    hi.setMax(to);
    some = true;
  }
  if (!some) return false;
  // A leaf a ray's box test passes holds, to within its roundings, a point of the ray: the
  // roundings of the test's slabs are a few float steps of the leaf's bounds and of the ray's
  // length, far under a centimetre for anything within kilometres of the origin. So where no
  // leaf meets the rays' box grown by a centimetre, no ray tests any leaf, and none hits (a
  // racer in the air, its probes above everything).
  const btVector3 room(0.01f, 0.01f, 0.01f);
  const btDbvtVolume box = btDbvtVolume::FromMM(lo - room, hi + room);
  const auto mask = static_cast<std::uint32_t>(layer_mask);
  auto meets_any = [&](const btDbvt& tree) {
    if (!tree.m_root) return false;
    btAlignedObjectArray<const btDbvtNode*>& stack = w.ray_stack_;
    if (stack.size() < kStack) stack.resize(kStack);
    int depth = 1;
    stack[0] = tree.m_root;
    do {
      const btDbvtNode* node = stack[--depth];
      if (!Intersect(node->volume, box)) continue;
      if (node->isleaf()) return true;
      if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
      stack[depth++] = node->childs[0];
      stack[depth++] = node->childs[1];
    } while (depth);
    return false;
  };
  bool met = (mask & w.ray_body_layers_) && meets_any(w.ray_bodies_);
  for (std::uint32_t layers = mask & w.ray_static_layers_; layers && !met; layers &= layers - 1)
    met = meets_any(w.ray_statics_[static_cast<std::size_t>(std::countr_zero(layers))].tree);
  if (!met) return false;
  for (const Vec3& origin : origins)
    if (run(w, origin, direction, max_distance, layer_mask, true, true, nullptr, hint)) return true;
  return false;
}

bool BulletWorld::rays_hit(std::span<const Vec3> origins, Vec3 direction, float max_distance,
                           int layer_mask, RayHint* hint) {
  return RayCallback::run_many(*this, origins, direction, max_distance, layer_mask, hint);
}

bool BulletWorld::ray_hits(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                           RayHint* hint) {
  return RayCallback::run(*this, origin, direction, max_distance, layer_mask, true, true, nullptr,
                          hint);
}

// ------------------------------------------------------------------ the ray trees

namespace {

/// The box Bullet's broadphase holds for an object in the world (with its margins).
const btDbvtVolume& broadphase_box(const btBroadphaseProxy& proxy) {
  return static_cast<const btDbvtProxy&>(proxy).leaf->volume;
}

bool same_box(const btDbvtVolume& a, const btDbvtVolume& b) {
  return a.Mins() == b.Mins() && a.Maxs() == b.Maxs();
}

/// Leaves added or taken out of the static tree that make it worth building anew (a course being
/// built); fewer are left to the incremental passes of each step.
constexpr int kRebuildStatics = 64;

/// How far a body's leaf in the ray tree reaches past the box Bullet's broadphase has for it. A
/// racer's box leaves a leaf that fits it on nearly every step; with room to spare the leaf is
/// moved once in a few steps. Rays test the shapes of the leaves they meet exactly, and a shape
/// lies well inside its broadphase box (grown by Bullet's contact threshold and margins), so a
/// roomier leaf changes no ray's answer, only how many shapes a ray looks at.
constexpr btScalar kBodyLeafRoom = 0.5f;

btDbvtVolume roomy(btDbvtVolume box) {
  box.Expand(btVector3(kBodyLeafRoom, kBodyLeafRoom, kBodyLeafRoom));
  return box;
}

}  // namespace

void BulletWorld::ray_track(ColliderEntry& e) {
  const btBroadphaseProxy* proxy =
      e.own && !e.trigger && !e.body ? e.own->getBroadphaseHandle() : nullptr;
  if (!proxy || e.layer < 0 || e.layer >= static_cast<int>(ray_statics_.size())) {
    ray_untrack(e);
    return;
  }
  if (e.ray_leaf && e.ray_layer != e.layer) ray_untrack(e);  // its layer changed
  btDbvtVolume box = broadphase_box(*proxy);
  if (!e.ray_leaf) {
    RayStatics& r = ray_statics_[static_cast<std::size_t>(e.layer)];
    e.ray_leaf = r.tree.insert(box, e.own.get());
    e.ray_layer = e.layer;
    ++r.changes;
    ray_static_layers_ |= 1u << e.layer;
  } else if (!same_box(e.ray_leaf->volume, box)) {
    ray_statics_[static_cast<std::size_t>(e.ray_layer)].tree.update(e.ray_leaf, box);
  }
}

void BulletWorld::ray_untrack(ColliderEntry& e) {
  if (!e.ray_leaf) return;
  RayStatics& r = ray_statics_[static_cast<std::size_t>(e.ray_layer)];
  r.tree.remove(e.ray_leaf);
  ++r.changes;
  if (r.tree.empty()) ray_static_layers_ &= ~(1u << e.ray_layer);
  e.ray_leaf = nullptr;
  e.ray_layer = -1;
}

void BulletWorld::ray_untrack(BodyEntry& b) {
  if (!b.ray_leaf) return;
  ray_bodies_.remove(b.ray_leaf);
  b.ray_leaf = nullptr;
}

void BulletWorld::refresh_ray_bodies() {
  ray_bodies_stale_ = false;
  ray_body_layers_ = 0;
  for (auto& bp : bodies_) {
    BodyEntry& b = *bp;
    const btBroadphaseProxy* proxy =
        b.in_bullet && b.body ? b.body->getBroadphaseHandle() : nullptr;
    if (!proxy) {
      ray_untrack(b);
      continue;
    }
    const btDbvtVolume& box = broadphase_box(*proxy);
    if (!b.ray_leaf) {
      b.ray_leaf = ray_bodies_.insert(roomy(box), b.body.get());
    } else if (!b.ray_leaf->volume.Contain(box)) {
      btDbvtVolume grown = roomy(box);
      ray_bodies_.update(b.ray_leaf, grown);
    }
    for (const ColliderEntry* e : b.solids)
      if (!e->trigger && e->layer >= 0 && e->layer < 32) ray_body_layers_ |= 1u << e->layer;
  }
  for (RayStatics& r : ray_statics_)
    if (r.changes >= kRebuildStatics) {
      r.tree.optimizeTopDown();
      r.changes = 0;
    }
}

void BulletWorld::tidy_ray_trees() {
  // As Bullet's broadphase keeps its own trees in shape: a pass over each per step.
  ray_bodies_.optimizeIncremental(1);
  for (std::uint32_t layers = ray_static_layers_; layers; layers &= layers - 1)
    ray_statics_[static_cast<std::size_t>(std::countr_zero(layers))].tree.optimizeIncremental(1);
}

}  // namespace engine::detail
