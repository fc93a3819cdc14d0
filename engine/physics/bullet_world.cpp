// The Bullet world's life, the components' registration and the step. The rest of BulletWorld
// lives beside it, one job a file: bullet_structure.cpp (building bodies and static colliders),
// bullet_sync.cpp (poses and forces before a step, write-back after), bullet_contacts.cpp (which
// pairs exist and what they report), bullet_queries.cpp (raycasts).
#include "engine/physics/bullet_world.h"

#include <memory>
#include <utility>

#include "engine/physics/bullet_contacts.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::detail {

namespace {

/// Bullet's hook for a new contact point on an object flagged CF_CUSTOM_MATERIAL_CALLBACK; the
/// wrappers and indices come in the manifold's order.
bool material_contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/,
                            int index0, const btCollisionObjectWrapper* w1, int /*part1*/,
                            int index1) {
  BulletWorld::apply_materials(cp, w0->getCollisionObject(), index0, w1->getCollisionObject(),
                               index1);
  return true;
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
      world_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                             config_.get())),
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
  ray_untrack(*b);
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
    // What Bullet's step does for the kinematic bodies it holds (from the pose before the step
    // to the pose at it), done only when it is read.
    const btTransform to = kept_pose(*b, b->pose_slot);
    const btTransform from = b->moved ? kept_pose(*b, b->pose_slot ^ 1) : to;
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, b->velocity_dt, linear, angular);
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

// ------------------------------------------------------------------ the step

void BulletWorld::step(float dt) {
  if (!(dt > 0)) return;
  sync_structure();
  sync_poses();
  apply_forces(dt);
  world_->stepSimulation(dt, 1, dt);
  ++steps_;
  ray_bodies_stale_ = true;  // Bullet's step refreshed the bodies' boxes
  tidy_ray_trees();
  write_back();
  collect_contacts();
  dispatch();
}

}  // namespace engine::detail
