#include "engine/physics/bullet_world.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <tuple>
#include <utility>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_queries.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::detail {

namespace {

// Bullet multiplies the two sides' friction; every object carrying √0.6 makes each pair 0.6, the
// usual default of game physics. Every new contact point then takes the pair's combined material
// (material_contact_added), which gives the same 0.6 for two default materials.
const float kFriction = std::sqrt(0.6f);
constexpr float kMinDimension = 1e-4f;
constexpr float kBoxMargin = 0.04f;

/// The per-step damping factor Bullet needs so that one step divides the velocity by
/// (1 + drag × dt): Bullet multiplies by (1 − damping)^dt.
float bullet_damping(float drag, float dt) {
  if (drag <= 0) return 0;
  return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
}

/// Bullet's hook for a new contact point on an object flagged CF_CUSTOM_MATERIAL_CALLBACK; the
/// wrappers and indices come in the manifold's order.
bool material_contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/,
                            int index0, const btCollisionObjectWrapper* w1, int /*part1*/,
                            int index1) {
  BulletWorld::apply_materials(cp, w0->getCollisionObject(), index0, w1->getCollisionObject(),
                               index1);
  return true;
}

Vec3 abs_scale(const Transform& t) {
  return glm::abs(t.lossy_scale());
}

std::unique_ptr<btCollisionShape> make_shape(const Collider& c, float& volume) {
  switch (c.shape()) {
    case Collider::Shape::BOX: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const Vec3 half =
          glm::max(glm::abs(box.size() * abs_scale(c.transform())) * 0.5f, Vec3(kMinDimension));
      auto shape = std::make_unique<btBoxShape>(to_bt(half));
      // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
      const float smallest = std::min({half.x, half.y, half.z});
      if (smallest < 2 * kBoxMargin) shape->setMargin(smallest * 0.5f);
      volume = 8 * half.x * half.y * half.z;
      return shape;
    }
    case Collider::Shape::SPHERE: {
      const float r = std::max(static_cast<const SphereCollider&>(c).world_radius(), kMinDimension);
      volume = 4.0f / 3.0f * glm::pi<float>() * r * r * r;
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Shape::CAPSULE: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const float r = std::max(cap.world_radius(), kMinDimension);
      // Bullet's height is the cylinder between the caps.
      const float cylinder = std::max(cap.world_height() - 2 * r, 0.0f);
      volume = glm::pi<float>() * r * r * cylinder + 4.0f / 3.0f * glm::pi<float>() * r * r * r;
      switch (cap.axis()) {
        case CapsuleCollider::Axis::X:
          return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case CapsuleCollider::Axis::Z:
          return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        case CapsuleCollider::Axis::Y:
          break;
      }
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  volume = 0;
  return std::make_unique<btEmptyShape>();
}

btTransform collider_pose(const ColliderEntry& e) {
  return btTransform(to_bt(e.transform->rotation()),
                     to_bt(e.transform->transform_point(e.collider->center())));
}

Vec3 axis_factor(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y,
                 RigidbodyConstraints z) {
  return {has_all(c, x) ? 0.0f : 1.0f, has_all(c, y) ? 0.0f : 1.0f, has_all(c, z) ? 0.0f : 1.0f};
}

Vec3 linear_factor(RigidbodyConstraints c) {
  return axis_factor(c, RigidbodyConstraints::FREEZE_POSITION_X,
                     RigidbodyConstraints::FREEZE_POSITION_Y,
                     RigidbodyConstraints::FREEZE_POSITION_Z);
}

Vec3 angular_factor(RigidbodyConstraints c) {
  return axis_factor(c, RigidbodyConstraints::FREEZE_ROTATION_X,
                     RigidbodyConstraints::FREEZE_ROTATION_Y,
                     RigidbodyConstraints::FREEZE_ROTATION_Z);
}

int depth_of(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

template <typename T>
void swap_remove(std::vector<std::unique_ptr<T>>& v, std::size_t slot,
                 std::vector<std::unique_ptr<T>>& graveyard) {
  graveyard.push_back(std::move(v[slot]));
  if (slot + 1 != v.size()) {
    v[slot] = std::move(v.back());
    v[slot]->slot = slot;
  }
  v.pop_back();
}

}  // namespace

// ------------------------------------------------------------------ Bullet hooks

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
/// inside a zone, that nobody reads.
class BulletWorld::Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, BulletWorld& world)
      : btCollisionDispatcher(config), world_(world) {
    setNearCallback(&near_callback);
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
};

void BulletWorld::overlap_trigger(const btCollisionObject* o0, const btCollisionObject* o1) {
  // A trigger is always its own object with one convex shape; the other side may be a body
  // whose solids make a compound, whose children are tested (and reported) one by one.
  if (o1->getCollisionShape()->isCompound()) std::swap(o0, o1);
  const btCollisionShape* s1 = o1->getCollisionShape();
  if (!s1->isConvex()) return;
  const auto& convex1 = *static_cast<const btConvexShape*>(s1);
  const btCollisionShape* s0 = o0->getCollisionShape();
  auto test = [&](const btCollisionShape* shape, const btTransform& pose, int child) {
    if (!shape->isConvex() || !convex_overlap(*static_cast<const btConvexShape*>(shape), pose,
                                              convex1, o1->getWorldTransform()))
      return;
    ColliderEntry* a = collider_of(o0, child);
    ColliderEntry* b = collider_of(o1, -1);
    if (a && b && a != b) trigger_overlaps_.emplace_back(a, b);
  };
  if (s0->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(s0);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      test(compound->getChildShape(i), o0->getWorldTransform() * compound->getChildTransform(i), i);
  } else {
    test(s0, o0->getWorldTransform(), -1);
  }
}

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

BulletWorld::Info BulletWorld::info_of(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyObject) {
    const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
    return {b, false, !b->kinematic, b->layer};
  }
  const auto* e = static_cast<const ColliderEntry*>(o->getUserPointer());
  return {e->body, e->trigger, false, e->layer};
}

ColliderEntry* BulletWorld::collider_of(const btCollisionObject* o, int child) {
  if (o->getUserIndex() == kColliderObject) return static_cast<ColliderEntry*>(o->getUserPointer());
  auto* b = static_cast<BodyEntry*>(o->getUserPointer());
  if (b->compound) {
    return child >= 0 && static_cast<std::size_t>(child) < b->solids.size()
               ? b->solids[static_cast<std::size_t>(child)]
               : nullptr;
  }
  return b->solids.empty() ? nullptr : b->solids.front();
}

// ------------------------------------------------------------------ life of the world

namespace {

/// Bullet's pools of contact manifolds and pair algorithms, sized for a busy course (a race
/// touches well under a hundred pairs at once). Bullet's defaults (4,096 of each, about 4.4 MB
/// written through when the world is made) cost a few milliseconds of every start; beyond the
/// pools Bullet takes memory from the heap, so a bigger scene still works the same.
btDefaultCollisionConstructionInfo pool_sizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

}  // namespace

BulletWorld::BulletWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(pool_sizes())),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), *this)),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filter_(std::make_unique<Filter>(*this)) {
  world_->setGravity(btVector3(0, 0, 0));  // each body gets its own, so use_gravity can turn it off
  // Static objects never move on their own; we refresh their boxes when their transforms move.
  world_->setForceUpdateAllAabbs(false);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  masks_.fill(0xFFFFFFFFu);
  // Room for the contacts of a busy course from the start, so a step that sets a new high of
  // touching pairs does not allocate (beyond this they grow as they must).
  constexpr std::size_t kPairRoom = 512;
  pairs_.reserve(kPairRoom);
  touching_.reserve(kPairRoom);
  exits_.reserve(kPairRoom);
  fresh_.reserve(kPairRoom);
  trigger_overlaps_.reserve(kPairRoom);
  // And for what a knocked-out racer leaves behind until the step frees it.
  constexpr std::size_t kRetiredRoom = 64;
  retired_shapes_.reserve(kRetiredRoom);
  retired_compounds_.reserve(kRetiredRoom);
  dead_colliders_.reserve(kRetiredRoom);
  dead_bodies_.reserve(kRetiredRoom);
  spare_colliders_.reserve(kRetiredRoom);
  spare_bodies_.reserve(kRetiredRoom);
  // A process-wide hook; it reads only the objects it is handed, so several worlds can share it.
  gContactAddedCallback = material_contact_added;
}

BulletWorld::~BulletWorld() {
  // The scene disables every component before its services go, so normally nothing is left;
  // anything that is gets cut loose so its component never reaches back.
  for (auto& e : colliders_) {
    e->collider->entry_ = nullptr;
    if (e->own) world_->removeCollisionObject(e->own.get());
    e->own.reset();
  }
  for (auto& b : bodies_) {
    b->rb->entry_ = nullptr;
    if (b->in_bullet) world_->removeRigidBody(b->body.get());
    b->in_world = b->in_bullet = false;
  }
  world_.reset();
}

// ------------------------------------------------------------------ registration

void BulletWorld::queue(ColliderEntry& e) {
  if (!e.queued) {
    e.queued = true;
    dirty_colliders_.push_back(&e);
  }
  structure_dirty_ = true;
}

void BulletWorld::queue(BodyEntry& b) {
  b.needs_rebuild = true;
  if (!b.queued) {
    b.queued = true;
    dirty_bodies_.push_back(&b);
  }
  structure_dirty_ = true;
}

void BulletWorld::add_collider(Collider& c) {
  if (c.entry_) return;
  std::unique_ptr<ColliderEntry> e;
  if (spare_colliders_.empty()) {
    e = std::make_unique<ColliderEntry>();
  } else {
    e = std::move(spare_colliders_.back());
    spare_colliders_.pop_back();
  }
  e->world = this;
  e->collider = &c;
  e->transform = &c.transform();
  e->object = &c.game_object();
  e->id = ++next_id_;
  e->slot = colliders_.size();
  c.entry_ = e.get();
  queue(*e);
  colliders_.push_back(std::move(e));
}

void BulletWorld::remove_collider(Collider& c) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  c.entry_ = nullptr;
  detach_collider(*e);
  e->alive = false;
  drop_pairs(*e);
  swap_remove(colliders_, e->slot, dead_colliders_);
  structure_dirty_ = true;
}

void BulletWorld::collider_changed(Collider& c) {
  if (!c.entry_) return;
  c.entry_->needs_shape = true;
  queue(*c.entry_);
}

void BulletWorld::add_body(Rigidbody& rb) {
  if (rb.entry_) return;
  std::unique_ptr<BodyEntry> b;
  if (spare_bodies_.empty()) {
    b = std::make_unique<BodyEntry>();
    // Room for a racer's parts, kept when the record is reused.
    for (auto* list : {&b->colliders, &b->solids, &b->triggers, &b->remote}) list->reserve(8);
  } else {
    b = std::move(spare_bodies_.back());
    spare_bodies_.pop_back();
  }
  b->world = this;
  b->rb = &rb;
  b->transform = &rb.transform();
  b->object = &rb.game_object();
  b->depth = depth_of(rb.transform());
  b->slot = bodies_.size();
  rb.entry_ = b.get();
  queue(*b);
  // Colliders already in the world below this object may now belong to it. The components are
  // tested one by one rather than through the objects' lookup caches, which would grow (and
  // allocate) on a racer's parts the first time its body comes back after a knock-out.
  rb.game_object().visit_hierarchy(false, [this](const GameObject& go) {
    for (const auto& component : go.components())
      if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->alive() && c->entry_)
        queue(*c->entry_);
    return true;
  });
  bodies_.push_back(std::move(b));
  write_order_dirty_ = true;
}

void BulletWorld::remove_body(Rigidbody& rb) {
  BodyEntry* b = rb.entry_;
  if (!b) return;
  rb.entry_ = nullptr;
  if (b->body && b->in_world) {
    if (!b->kinematic) {
      rb.velocity_ = to_vec(b->body->getLinearVelocity());
      rb.angular_velocity_ = to_vec(b->body->getAngularVelocity());
    }
    if (b->in_bullet) world_->removeRigidBody(b->body.get());
    b->in_world = b->in_bullet = false;
  }
  // Its colliders find another owner (or become static) at the next sync.
  for (ColliderEntry* e : b->colliders) {
    if (e->own) {
      world_->removeCollisionObject(e->own.get());
      e->own.reset();
    }
    e->body = nullptr;
    e->placed = false;
    queue(*e);
  }
  b->colliders.clear();
  b->solids.clear();
  b->triggers.clear();
  b->remote.clear();
  b->alive = false;
  swap_remove(bodies_, b->slot, dead_bodies_);
  write_order_dirty_ = true;
  structure_dirty_ = true;
}

void BulletWorld::body_changed(Rigidbody& rb) {
  if (rb.entry_) queue(*rb.entry_);
}

Rigidbody* BulletWorld::owner_of(const Collider& c) {
  if (c.entry_ && c.entry_->placed) return c.entry_->body ? c.entry_->body->rb : nullptr;
  // Not placed yet (or disabled): the body the next sync would give it.
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->game_object().get_component<Rigidbody>();
        rb && rb->is_active_and_enabled())
      return rb;
  return nullptr;
}

btRigidBody* BulletWorld::dynamic_body(const Rigidbody& rb) const {
  const BodyEntry* b = rb.entry_;
  return b && b->in_world && !b->kinematic ? b->body.get() : nullptr;
}

btRigidBody* BulletWorld::any_body(const Rigidbody& rb) const {
  const BodyEntry* b = rb.entry_;
  if (!b || !b->in_world) return nullptr;
  if (b->velocity_due) {
    // What Bullet's step does for the kinematic bodies it holds, done only when it is read.
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(b->body->getInterpolationWorldTransform(),
                                       b->body->getWorldTransform(), b->velocity_dt, linear,
                                       angular);
    b->body->setLinearVelocity(linear);
    b->body->setAngularVelocity(angular);
    b->velocity_due = false;
  }
  return b->body.get();
}

Vec3 BulletWorld::center_of_mass(const Rigidbody& rb) {
  const Vec3 com = rb.entry_ && rb.entry_->in_world ? rb.entry_->com : Vec3(0);
  return rb.transform().position() + rb.transform().rotation() * com;
}

// ------------------------------------------------------------------ structure

BodyEntry* BulletWorld::find_owner(const ColliderEntry& e) const {
  for (Transform* t = e.transform; t; t = t->parent()) {
    Rigidbody* rb = t->game_object().get_component<Rigidbody>();
    if (rb && rb->entry_ && rb->entry_->alive) return rb->entry_;
  }
  return nullptr;
}

void BulletWorld::sync_structure() {
  if (!structure_dirty_) return;
  structure_dirty_ = false;
  // Colliders first: they decide which bodies need a new shape.
  for (std::size_t i = 0; i < dirty_colliders_.size(); ++i) {
    ColliderEntry& e = *dirty_colliders_[i];
    e.queued = false;
    if (!e.alive) continue;
    BodyEntry* owner = find_owner(e);
    if (e.placed && !e.needs_shape && owner == e.body) continue;
    detach_collider(e);
    e.needs_shape = false;
    e.trigger = e.collider->is_trigger();
    e.layer = e.object->layer();
    e.scale = abs_scale(*e.transform);
    e.shape = make_shape(*e.collider, e.volume);
    e.placed = true;
    // The contact calls look the object's behaviours up; filling that lookup now keeps the first
    // contact with each zone of a course from allocating in the middle of a race.
    e.object->for_each_component<Behaviour>([](Behaviour&) {});
    if (owner) {
      e.body = owner;
      owner->colliders.push_back(&e);
      queue(*owner);
    } else {
      make_static(e);
    }
  }
  dirty_colliders_.clear();
  for (std::size_t i = 0; i < dirty_bodies_.size(); ++i) {
    BodyEntry& b = *dirty_bodies_[i];
    b.queued = false;
    if (b.alive && b.needs_rebuild) rebuild_body(b);
  }
  dirty_bodies_.clear();
  if (write_order_dirty_) {
    write_order_dirty_ = false;
    write_order_.clear();
    for (auto& b : bodies_) write_order_.push_back(b.get());
    // Parents first; bodies at one depth keep their order (std::sort needs no buffer, unlike
    // std::stable_sort).
    std::sort(write_order_.begin(), write_order_.end(), [](const BodyEntry* x, const BodyEntry* y) {
      return std::tie(x->depth, x->slot) < std::tie(y->depth, y->slot);
    });
  }
  if (refilter_) refilter_everything();
  structure_dirty_ = false;
  if (!dispatching_) free_graveyard();
}

void BulletWorld::detach_collider(ColliderEntry& e) {
  if (e.own) {
    world_->removeCollisionObject(e.own.get());
    e.own.reset();
  }
  if (e.static_index >= 0) {
    e.pose_watch.unwatch();
    const auto i = static_cast<std::size_t>(e.static_index);
    statics_[i] = statics_.back();
    statics_[i]->static_index = static_cast<int>(i);
    statics_.pop_back();
    e.static_index = -1;
  }
  if (e.body) {
    std::erase(e.body->colliders, &e);
    queue(*e.body);
    e.body = nullptr;
  }
  // A body's compound may still point at the shape until that body is rebuilt.
  if (e.shape) retired_shapes_.push_back(std::move(e.shape));
  e.placed = false;
}

void BulletWorld::make_static(ColliderEntry& e) {
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(e.shape.get());
  o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                       (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  o->setWorldTransform(collider_pose(e));
  o->setFriction(kFriction);
  o->setRestitution(0);
  o->setUserPointer(&e);
  o->setUserIndex(kColliderObject);
  o->forceActivationState(ISLAND_SLEEPING);
  world_->addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter);
  e.own = std::move(o);
  e.stamp = e.transform->change_stamp();
  e.static_index = static_cast<int>(statics_.size());
  statics_.push_back(&e);
  e.pose_watch.entry = &e;
  e.pose_watch.watch(*e.transform);
}

void ColliderEntry::PoseWatch::transform_changed() {
  entry->world->static_moved(*entry);
}

void BulletWorld::static_moved(ColliderEntry& e) {
  if (e.pose_queued) return;
  e.pose_queued = true;
  moved_statics_.push_back(&e);
}

void BulletWorld::rebuild_body(BodyEntry& b) {
  b.needs_rebuild = false;
  Rigidbody& rb = *b.rb;
  const Vec3 pos = b.transform->position();
  const Quat rot = b.transform->rotation();
  const Quat inv = inverse(rot);

  b.solids.clear();
  b.triggers.clear();
  b.remote.clear();
  Vec3 weighted{0};
  float total = 0;
  for (ColliderEntry* e : b.colliders) {
    e->local_position = inv * (e->transform->transform_point(e->collider->center()) - pos);
    e->local_rotation = glm::normalize(inv * e->transform->rotation());
    e->stamp = e->transform->change_stamp();
    if (e->object != b.object) b.remote.push_back(e);
    if (e->trigger) {
      b.triggers.push_back(e);
    } else {
      b.solids.push_back(e);
      weighted += e->local_position * e->volume;
      total += e->volume;
    }
  }
  b.com = total > 0 ? weighted / total
                    : (b.solids.empty() ? Vec3(0) : b.solids.front()->local_position);

  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  if (b.solids.empty()) {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  } else if (b.solids.size() == 1 && approx(b.solids.front()->local_rotation, identity(), 1e-6f)) {
    shape = b.solids.front()->shape.get();  // the centre of mass sits on its centre
  } else {
    compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (ColliderEntry* e : b.solids)
      compound->addChildShape(
          btTransform(to_bt(e->local_rotation), to_bt(e->local_position - b.com)), e->shape.get());
    shape = compound.get();
  }

  const bool fresh = !b.body;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, shape);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    b.body->setFriction(kFriction);
    b.body->setRestitution(0);
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setCollisionFlags(b.body->getCollisionFlags() |
                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  } else if (b.in_world) {
    if (b.in_bullet) world_->removeRigidBody(b.body.get());
    b.in_world = b.in_bullet = false;
  }
  b.body->setCollisionShape(shape);
  if (b.compound) retired_compounds_.push_back(std::move(b.compound));
  b.compound = std::move(compound);

  const bool was_kinematic = b.kinematic;
  b.kinematic = rb.is_kinematic_;
  if (b.kinematic) {
    b.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    if (b.solids.empty())
      inertia = btVector3(1, 1, 1) * (0.1f * rb.mass_);  // a ball of radius 0.5
    else
      shape->calculateLocalInertia(rb.mass_, inertia);
    b.body->setMassProps(rb.mass_, inertia);
  }
  // setMassProps marks a massless body static; ours are kinematic or dynamic, never static.
  b.body->setCollisionFlags(
      (b.body->getCollisionFlags() &
       ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) |
      (b.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
  b.body->forceActivationState(DISABLE_DEACTIVATION);

  const btTransform pose(to_bt(rot), to_bt(pos + rot * b.com));
  b.body->setCenterOfMassTransform(pose);
  b.body->setInterpolationWorldTransform(pose);  // a kinematic body starts at rest
  if (fresh && !b.kinematic) {
    b.body->setLinearVelocity(to_bt(rb.velocity_));
    b.body->setAngularVelocity(to_bt(clamp_length(rb.angular_velocity_, rb.max_angular_velocity_)));
  } else if (was_kinematic != b.kinematic || b.kinematic) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  b.velocity_due = false;
  b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
  b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
  b.body->updateInertiaTensor();
  b.stamp = b.transform->change_stamp();
  b.layer = b.object->layer();
  b.in_world = true;
  b.in_bullet = !b.kinematic || !b.colliders.empty();
  if (b.in_bullet)
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                         btBroadphaseProxy::AllFilter);

  for (ColliderEntry* e : b.triggers) {
    e->offset = btTransform(to_bt(e->local_rotation), to_bt(e->local_position - b.com));
    if (e->own) continue;
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(e->shape.get());
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->setUserPointer(e);
    o->setUserIndex(kColliderObject);
    o->forceActivationState(DISABLE_DEACTIVATION);
    o->setWorldTransform(pose * e->offset);
    world_->addCollisionObject(o.get(), btBroadphaseProxy::KinematicFilter,
                               btBroadphaseProxy::AllFilter);
    e->own = std::move(o);
  }
  place_triggers(b);
}

void BulletWorld::readd(btCollisionObject* o) {
  if (btRigidBody* body = btRigidBody::upcast(o)) {
    world_->removeRigidBody(body);
    world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    return;
  }
  const int group = o->getBroadphaseHandle()->m_collisionFilterGroup;
  const int mask = o->getBroadphaseHandle()->m_collisionFilterMask;
  world_->removeCollisionObject(o);
  world_->addCollisionObject(o, group, mask);
}

void BulletWorld::refilter_everything() {
  refilter_ = false;
  // The broadphase only filters pairs when they appear: put everything in again.
  const btCollisionObjectArray& all = world_->getCollisionObjectArray();
  std::vector<btCollisionObject*> objects(all.size());
  for (int i = 0; i < all.size(); ++i) objects[static_cast<std::size_t>(i)] = all[i];
  for (btCollisionObject* o : objects) readd(o);
}

void BulletWorld::set_layers_collide(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  const auto ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
  if (collide) {
    masks_[ua] |= 1u << ub;
    masks_[ub] |= 1u << ua;
  } else {
    masks_[ua] &= ~(1u << ub);
    masks_[ub] &= ~(1u << ua);
  }
  refilter_ = true;
  structure_dirty_ = true;
}

void BulletWorld::free_graveyard() {
  if (!dead_colliders_.empty())
    std::erase_if(moved_statics_, [](const ColliderEntry* e) { return !e->alive; });
  // The records go back to the spares as new ones (a knocked-out racer's come back a second
  // later): enabling a collider or body then allocates no record, nor room in its lists.
  for (auto& e : dead_colliders_) {
    ColliderEntry* raw = e.get();
    raw->~ColliderEntry();  // its pose watch can be neither copied nor moved: made anew in place
    new (raw) ColliderEntry();
    spare_colliders_.push_back(std::move(e));
  }
  for (auto& b : dead_bodies_) {
    std::vector<ColliderEntry*> lists[4];
    lists[0].swap(b->colliders);
    lists[1].swap(b->solids);
    lists[2].swap(b->triggers);
    lists[3].swap(b->remote);
    *b = BodyEntry{};
    for (auto& l : lists) l.clear();
    b->colliders.swap(lists[0]);
    b->solids.swap(lists[1]);
    b->triggers.swap(lists[2]);
    b->remote.swap(lists[3]);
    spare_bodies_.push_back(std::move(b));
  }
  dead_colliders_.clear();
  dead_bodies_.clear();
  retired_compounds_.clear();
  retired_shapes_.clear();
}

// ------------------------------------------------------------------ the step

void BulletWorld::move_static(ColliderEntry& e) {
  if (!approx(abs_scale(*e.transform), e.scale, 1e-6f)) {
    e.needs_shape = true;  // rebuilt (at the new pose) right after the pose pass
    queue(e);
    return;
  }
  e.own->setWorldTransform(collider_pose(e));
  world_->updateSingleAabb(e.own.get());
  e.stamp = e.transform->change_stamp();
}

void BulletWorld::teleport(BodyEntry& b) {
  const Vec3 pos = b.transform->position();
  const Quat rot = b.transform->rotation();
  const btTransform pose(to_bt(rot), to_bt(pos + rot * b.com));
  if (b.kinematic)
    b.body->setWorldTransform(pose);  // Bullet derives the kinematic velocity from the move
  else
    b.body->setCenterOfMassTransform(pose);
  // No box to refresh here: Bullet's step refreshes every active body's box first, and nothing
  // reads the broadphase between this pose pass and the step.
  b.stamp = b.transform->change_stamp();
}

bool BulletWorld::remote_moved(BodyEntry& b) {
  bool moved = false;
  const Vec3 pos = b.transform->position();
  const Quat inv = inverse(b.transform->rotation());
  for (ColliderEntry* e : b.remote) {
    if (e->transform->change_stamp() == e->stamp) continue;
    const Vec3 lp = inv * (e->transform->transform_point(e->collider->center()) - pos);
    const Quat lr = glm::normalize(inv * e->transform->rotation());
    e->stamp = e->transform->change_stamp();
    if (!approx(lp, e->local_position, 1e-5f) || !approx(lr, e->local_rotation, 1e-6f) ||
        !approx(abs_scale(*e->transform), e->scale, 1e-6f)) {
      e->needs_shape = true;  // also catches a scale change
      queue(*e);
      moved = true;
    }
  }
  return moved;
}

void BulletWorld::place_triggers(BodyEntry& b) {
  const btTransform& pose = b.body->getWorldTransform();
  for (ColliderEntry* e : b.triggers) e->own->setWorldTransform(pose * e->offset);
}

void BulletWorld::sync_poses() {
  // Only the statics that told us they changed, in the order of statics_ (the order in which a
  // pass over all of them would update the broadphase).
  std::sort(moved_statics_.begin(), moved_statics_.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) {
              return a->static_index < b->static_index;
            });
  for (std::size_t i = 0; i < moved_statics_.size(); ++i) {
    ColliderEntry& e = *moved_statics_[i];
    e.pose_queued = false;
    if (!e.alive || e.static_index < 0) continue;
    if (e.transform->change_stamp() != e.stamp) move_static(e);
    if (e.object->layer() != e.layer) {
      e.layer = e.object->layer();
      readd(e.own.get());
    }
  }
  moved_statics_.clear();
  for (auto& bp : bodies_) {
    BodyEntry& b = *bp;
    if (!b.in_world) continue;
    if (b.kinematic && !b.in_bullet) {
      // The pose before this step's move, which the velocity is measured from.
      b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
      b.velocity_due = false;
    }
    if (b.transform->change_stamp() != b.stamp) teleport(b);
    if (b.object->layer() != b.layer) {
      b.layer = b.object->layer();
      if (b.in_bullet) readd(b.body.get());
    }
    for (ColliderEntry* e : b.colliders)
      if (e->object->layer() != e->layer) {
        e->layer = e->object->layer();
        if (e->own) readd(e->own.get());
      }
    if (!b.remote.empty() && remote_moved(b)) continue;  // rebuilt below, triggers included
    if (!b.triggers.empty()) place_triggers(b);
  }
  sync_structure();  // shapes whose scale or place on their body changed
}

void BulletWorld::apply_forces(float dt) {
  for (auto& bp : bodies_) {
    BodyEntry& b = *bp;
    Rigidbody& rb = *b.rb;
    if (!b.in_world) continue;
    if (b.kinematic && !b.in_bullet) {
      b.velocity_due = true;  // the velocity of this step's move, when somebody asks
      b.velocity_dt = dt;
    }
    if (!b.kinematic) {
      btRigidBody& body = *b.body;
      const float inv_mass = 1.0f / rb.mass_;
      Vec3 v = to_vec(body.getLinearVelocity()) + (rb.force_ * inv_mass + rb.acceleration_) * dt +
               rb.impulse_ * inv_mass + rb.velocity_change_;
      const Vec3 angular_momentum = rb.torque_ * dt + rb.angular_impulse_;
      Vec3 w = to_vec(body.getAngularVelocity()) + rb.angular_acceleration_ * dt +
               rb.angular_velocity_change_;
      if (angular_momentum != Vec3(0))
        w += to_vec(body.getInvInertiaTensorWorld() * to_bt(angular_momentum));
      const Vec3 lf = linear_factor(rb.constraints_);
      const Vec3 af = angular_factor(rb.constraints_);
      v *= lf;
      w = clamp_length(w * af, rb.max_angular_velocity_);
      body.setLinearVelocity(to_bt(v));
      body.setAngularVelocity(to_bt(w));
      body.setLinearFactor(to_bt(lf));
      body.setAngularFactor(to_bt(af));
      if (b.drag != rb.drag_ || b.angular_drag != rb.angular_drag_ || b.damping_dt != dt) {
        b.drag = rb.drag_;
        b.angular_drag = rb.angular_drag_;
        b.damping_dt = dt;
        body.setDamping(bullet_damping(rb.drag_, dt), bullet_damping(rb.angular_drag_, dt));
      }
      body.setGravity(rb.use_gravity_ ? to_bt(gravity_) : btVector3(0, 0, 0));
      b.step_velocity = v;
    }
    rb.force_ = rb.acceleration_ = rb.impulse_ = rb.velocity_change_ = Vec3(0);
    rb.torque_ = rb.angular_acceleration_ = rb.angular_impulse_ = rb.angular_velocity_change_ =
        Vec3(0);
  }
}

void BulletWorld::write_back() {
  for (BodyEntry* b : write_order_) {
    if (!b->alive || !b->in_world || b->kinematic) continue;
    btRigidBody& body = *b->body;
    const float max = b->rb->max_angular_velocity_;
    const btVector3 w = body.getAngularVelocity();
    if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
    const btTransform& t = body.getWorldTransform();
    const Quat rot = to_quat(t.getRotation());
    b->transform->set_position_and_rotation(to_vec(t.getOrigin()) - rot * b->com, rot);
    b->stamp = b->transform->change_stamp();
  }
}

void BulletWorld::collect_contacts() {
  touching_.clear();
  for (auto [a, b] : trigger_overlaps_) {
    ContactPair c;
    if (a->id > b->id) std::swap(a, b);
    c.a = a;
    c.b = b;
    c.trigger = true;
    touching_.push_back(c);
  }
  trigger_overlaps_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderEntry* a = collider_of(o0, p.m_index0);
      ColliderEntry* b = collider_of(o1, p.m_index1);
      if (!a || !b || a == b) continue;
      // Solids touch from the first step the solver holds a point between them (Bullet keeps
      // points a little before the surfaces meet, so an impact is reported with the velocity
      // it came in with); triggers need a real overlap.
      const bool trigger = a->trigger || b->trigger;
      if (trigger && p.getDistance() >= 0) continue;
      ContactPair c;
      c.point = to_vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      c.normal = to_vec(p.m_normalWorldOnB);  // from B towards A
      c.separation = p.getDistance();
      if (a->id > b->id) {
        std::swap(a, b);
        c.normal = -c.normal;
      }
      c.a = a;
      c.b = b;
      c.trigger = trigger;
      touching_.push_back(c);
    }
  }
  // One entry per pair, the deepest point kept; sorted by ids so reports come in a fixed order.
  std::sort(touching_.begin(), touching_.end(), [](const ContactPair& x, const ContactPair& y) {
    return std::tie(x.a->id, x.b->id, x.trigger, x.separation) <
           std::tie(y.a->id, y.b->id, y.trigger, y.separation);
  });
  touching_.erase(std::unique(touching_.begin(), touching_.end(),
                              [](const ContactPair& x, const ContactPair& y) {
                                return x.a == y.a && x.b == y.b && x.trigger == y.trigger;
                              }),
                  touching_.end());
}

void BulletWorld::apply_materials(btManifoldPoint& point, const btCollisionObject* o0, int index0,
                                  const btCollisionObject* o1, int index1) {
  const ColliderEntry* a = collider_of(o0, index0);
  const ColliderEntry* b = collider_of(o1, index1);
  if (!a || !b) return;
  const PhysicMaterial& ma = a->collider->material();
  const PhysicMaterial& mb = b->collider->material();
  point.m_combinedFriction = combined_friction(ma, mb);
  point.m_combinedRestitution = combined_bounciness(ma, mb);
}

void BulletWorld::material_changed(Collider& c) {
  // Resting contacts keep their points for a long time; refresh the points already held so the
  // change acts from the next step, not from the next new point.
  ColliderEntry* e = c.entry_;
  if (!e || !e->placed) return;
  const btCollisionObject* mine = e->own ? e->own.get() : (e->body ? e->body->body.get() : nullptr);
  if (!mine) return;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getBody0() != mine && m->getBody1() != mine) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      btManifoldPoint& p = m->getContactPoint(k);
      apply_materials(p, m->getBody0(), p.m_index0, m->getBody1(), p.m_index1);
    }
  }
}

void BulletWorld::drop_pairs(const ColliderEntry& e) {
  std::erase_if(pairs_, [&](const ContactPair& p) { return p.a == &e || p.b == &e; });
}

namespace {

/// Calls `fn` on every active and enabled behaviour of `go` while `still` holds. Handlers may add
/// components (those are told too) or end the contact (then the rest are not told). The object's
/// behaviours come from its lookup cache: a trigger's stay is told every step, and testing each
/// component's type each time cost more than the calls themselves.
template <typename Still, typename Fn>
void tell_object(GameObject& go, Still&& still, Fn&& fn) {
  bool told = true;
  go.for_each_component<Behaviour>([&](Behaviour& b) {
    if (told && !still()) told = false;
    if (told && b.alive() && b.is_active_and_enabled()) fn(b);
  });
}

/// Tells one side of a pair: the collider's own object and, if different, its body's object.
template <typename Fn>
void tell_side(ColliderEntry& self, ColliderEntry& other, Fn&& fn) {
  auto still = [&] { return self.alive && other.alive; };
  GameObject* own = self.object;
  GameObject* body = self.body ? self.body->object : nullptr;
  tell_object(*own, still, fn);
  if (body && body != own && still()) tell_object(*body, still, fn);
}

Vec3 velocity_of(const ColliderEntry& e) {
  if (!e.body || !e.body->in_world) return Vec3(0);
  return e.body->kinematic ? to_vec(e.body->body->getLinearVelocity()) : e.body->step_velocity;
}

Collision collision_for(const ContactPair& p, const ColliderEntry& self,
                        const ColliderEntry& other) {
  Collision c;
  c.collider = other.collider;
  c.game_object = other.object;
  c.rigidbody = other.body ? other.body->rb : nullptr;
  c.this_collider = self.collider;
  c.point = p.point;
  c.normal = &self == p.a ? p.normal : -p.normal;
  c.separation = p.separation;
  c.relative_velocity = velocity_of(self) - velocity_of(other);
  return c;
}

enum class Phase { ENTER, STAY, EXIT };

void report(const ContactPair& p, Phase phase) {
  ColliderEntry& a = *p.a;
  ColliderEntry& b = *p.b;
  if (!a.alive || !b.alive) return;
  if (p.trigger) {
    auto call = [phase](Behaviour& h, Collider& other) {
      if (phase == Phase::ENTER)
        h.on_trigger_enter(other);
      else if (phase == Phase::STAY)
        h.on_trigger_stay(other);
      else
        h.on_trigger_exit(other);
    };
    tell_side(a, b, [&](Behaviour& h) { call(h, *b.collider); });
    tell_side(b, a, [&](Behaviour& h) { call(h, *a.collider); });
    return;
  }
  if (phase == Phase::STAY) return;
  const Collision for_a = collision_for(p, a, b);
  const Collision for_b = collision_for(p, b, a);
  auto call = [phase](Behaviour& h, const Collision& c) {
    if (phase == Phase::ENTER)
      h.on_collision_enter(c);
    else
      h.on_collision_exit(c);
  };
  tell_side(a, b, [&](Behaviour& h) { call(h, for_a); });
  tell_side(b, a, [&](Behaviour& h) { call(h, for_b); });
}

}  // namespace

void BulletWorld::dispatch() {
  // Merge last step's pairs with this step's: both are sorted by (a, b, trigger).
  auto key = [](const ContactPair& p) { return std::make_tuple(p.a->id, p.b->id, p.trigger); };
  exits_.clear();
  fresh_.assign(touching_.size(), 0);
  std::size_t i = 0, j = 0;
  while (i < pairs_.size() || j < touching_.size()) {
    if (j == touching_.size() || (i < pairs_.size() && key(pairs_[i]) < key(touching_[j]))) {
      exits_.push_back(pairs_[i++]);
    } else if (i == pairs_.size() || key(touching_[j]) < key(pairs_[i])) {
      fresh_[j++] = 1;
    } else {
      ++i;
      ++j;
    }
  }
  if (exits_.empty() && touching_.empty()) {
    pairs_.clear();
    return;
  }
  dispatching_ = true;
  for (const ContactPair& p : exits_) report(p, Phase::EXIT);
  for (std::size_t k = 0; k < touching_.size(); ++k) {
    if (fresh_[k]) report(touching_[k], Phase::ENTER);
    if (touching_[k].trigger) report(touching_[k], Phase::STAY);
  }
  dispatching_ = false;
  // Colliders that left during the calls end their pairs without an exit.
  pairs_.swap(touching_);
  std::erase_if(pairs_, [](const ContactPair& p) { return !p.a->alive || !p.b->alive; });
}

void BulletWorld::step(float dt) {
  if (!(dt > 0)) return;
  sync_structure();
  sync_poses();
  apply_forces(dt);
  world_->stepSimulation(dt, 1, dt);
  ++steps_;
  write_back();
  collect_contacts();
  dispatch();
}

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
