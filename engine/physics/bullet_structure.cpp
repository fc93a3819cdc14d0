// BulletWorld's structure: which body each collider belongs to, the Bullet objects and shapes
// built for bodies and static colliders, layer filters, and the records freed after a step.
#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/physics/bullet_shapes.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::detail {

namespace {

// Bullet multiplies the two sides' friction; every object carrying √0.6 makes each pair 0.6, the
// usual default of game physics. Every new contact point then takes the pair's combined material
// (material_contact_added), which gives the same 0.6 for two default materials.
const float kFriction = std::sqrt(0.6f);

}  // namespace

// Climbs from the collider's own transform towards the root and stops at the nearest live body. A
// rigidbody without a live entry is passed over, so the collider can fall to one further up; null
// means the collider becomes a static object.
BodyEntry* BulletWorld::find_owner(const ColliderEntry& e) const {
  for (Transform* t = e.transform; t; t = t->parent()) {
    Rigidbody* rb = t->game_object().get_component<Rigidbody>();
    if (rb && rb->entry_ && rb->entry_->alive) return rb->entry_;
  }
  return nullptr;
}

// Brings Bullet in line with the queued changes, and returns at once if nothing is dirty. The
// order matters: placing colliders queues the bodies they leave or join, rebuilding then handles
// each body once with its final list, and refiltering comes after every object is in place.
void BulletWorld::sync_structure() {
  if (!structure_dirty_) return;
  structure_dirty_ = false;
  // Colliders first: they decide which bodies need a new shape.
  for (std::size_t i = 0; i < dirty_colliders_.size(); ++i) {
    ColliderEntry& e = *dirty_colliders_[i];
    e.queued = false;
    // A collider can die while still queued; its record stays allocated until the graveyard is
    // emptied, so reading it here is valid.
    if (!e.alive) continue;
    BodyEntry* owner = find_owner(e);
    // Nothing to do if the shape still fits and the owner is the same, for instance after a move
    // in the hierarchy below the same body.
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
    // An owned collider just joins the body's list here; its part in Bullet is made by
    // rebuild_body in the next pass.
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
  // Cleared again because the passes above may have raised it for work they have already finished.
  structure_dirty_ = false;
  // Both dirty lists are empty by now, so they hold no pointer to a record about to be recycled.
  // During dispatch the dead records are kept for a later call.
  if (!dispatching_) free_graveyard();
}

// Takes the collider out of the ray tree, the Bullet world, the static list and its body, leaving
// it ready to be placed again. The ray leaf goes first because it points at the collision object
// destroyed next.
void BulletWorld::detach_collider(ColliderEntry& e) {
  ray_untrack(e);
  if (e.own) {
    world_->removeCollisionObject(e.own.get());
    e.own.reset();
  }
  if (e.static_index >= 0) {
    e.pose_watch.unwatch();
    // Removal by swapping with the last entry: taking index 1 out of four moves entry 3 into place
    // 1 and leaves three. The moved entry's own index must follow, or its later removal would take
    // out the wrong collider.
    const auto i = static_cast<std::size_t>(e.static_index);
    statics_[i] = statics_.back();
    statics_[i]->static_index = static_cast<int>(i);
    statics_.pop_back();
    e.static_index = -1;
  }
  if (e.body) {
    std::erase(e.body->colliders, &e);
    // The body still has a shape and centre of mass that count this collider, so it has to be
    // rebuilt.
    queue(*e.body);
    e.body = nullptr;
  }
  // A body's compound may still point at the shape until that body is rebuilt.
  if (e.shape) retired_shapes_.push_back(std::move(e.shape));
  e.placed = false;
}

// Gives a collider without a body its own collision object, placed once at the collider's world
// pose.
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
  // A sleeping object doesn't count as active, so the dispatcher tests a pair with it when the
  // other side is awake.
  o->forceActivationState(ISLAND_SLEEPING);
  world_->addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter);
  // ray_track reads both e.own and its broadphase handle, so it has to come after the object is
  // added to the world and stored here.
  e.own = std::move(o);
  ray_track(e);
  e.stamp = e.transform->change_stamp();
  e.static_index = static_cast<int>(statics_.size());
  statics_.push_back(&e);
  e.pose_watch.entry = &e;
  e.pose_watch.watch(*e.transform);
}

void ColliderEntry::PoseWatch::transform_changed() {
  entry->world->static_moved(*entry);
}

// Queues the move instead of applying it, and the flag keeps a collider that moves several times
// from being listed more than once.
void BulletWorld::static_moved(ColliderEntry& e) {
  if (e.pose_queued) return;
  e.pose_queued = true;
  moved_statics_.push_back(&e);
}

// Rebuilds a body from its current colliders. The parts come first, since the shape is laid out
// around their centre of mass. The old compound is retired after the body has switched to the new
// shape, and the old kinematic state is read before set_mass overwrites it.
void BulletWorld::rebuild_body(BodyEntry& b) {
  b.needs_rebuild = false;
  gather_parts(b);
  std::unique_ptr<btCompoundShape> compound;
  btCollisionShape* shape = body_shape(b, compound);
  const bool fresh = !b.body;
  take_out_or_make(b, shape);
  if (b.compound) retired_compounds_.push_back(std::move(b.compound));
  b.compound = std::move(compound);
  const bool was_kinematic = b.kinematic;
  set_mass(b, *shape);
  const btTransform pose = put_in(b, fresh, was_kinematic);
  attach_triggers(b, pose);
  place_triggers(b);
}

// Splits the colliders into solids and triggers and works out each one's pose relative to the
// body. The body's scale is not divided out, so local positions stay in world units, matching
// shapes that already include the scale.
void BulletWorld::gather_parts(BodyEntry& b) {
  const Vec3 pos = b.transform->position();
  const Quat inv = inverse(b.transform->rotation());
  b.solids.clear();
  b.triggers.clear();
  b.remote.clear();
  Vec3 weighted{0};
  float total = 0;
  for (ColliderEntry* e : b.colliders) {
    e->local_position = inv * (e->transform->transform_point(e->collider->center()) - pos);
    e->local_rotation = glm::normalize(inv * e->transform->rotation());
    e->stamp = e->transform->change_stamp();
    // Colliders on other objects than the body's are also listed apart.
    if (e->object != b.object) b.remote.push_back(e);
    if (e->trigger) {
      b.triggers.push_back(e);
    } else {
      b.solids.push_back(e);
      weighted += e->local_position * e->volume;
      total += e->volume;
    }
  }
  // The mean of the solids' centres weighted by volume: volumes 1 and 3 at x = 0 and x = 4 give x
  // = 3. Without any volume it falls back to the first solid's centre, or to the body's origin if
  // there are no solids.
  b.com = total > 0 ? weighted / total
                    : (b.solids.empty() ? Vec3(0) : b.solids.front()->local_position);
}

// Picks the cheapest shape that fits: an empty one, the lone solid's own, or a compound.
// `compound` is filled in the last case alone, and the raw pointer returned is owned by the body,
// the collider or `compound`.
btCollisionShape* BulletWorld::body_shape(BodyEntry& b,
                                          std::unique_ptr<btCompoundShape>& compound) {
  if (b.solids.empty()) {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    return b.empty.get();
  }
  if (b.solids.size() == 1 && approx(b.solids.front()->local_rotation, identity(), 1e-6f))
    return b.solids.front()->shape.get();  // the centre of mass sits on its centre
  // Child i must stay b.solids[i]: the ray callback uses the child's index to find its collider.
  // The compound borrows the children's shapes, which the collider records own.
  compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
  for (ColliderEntry* e : b.solids)
    compound->addChildShape(btTransform(to_bt(e->local_rotation), to_bt(e->local_position - b.com)),
                            e->shape.get());
  return compound.get();
}

// Makes the Bullet body on first use; later rebuilds keep the same object but take it out of the
// world before its shape and mass change. put_in adds it again.
void BulletWorld::take_out_or_make(BodyEntry& b, btCollisionShape* shape) {
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(b.rb->mass(), nullptr, shape);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    b.body->setFriction(kFriction);
    b.body->setRestitution(0);
    // Without this flag, adding the body to the world would give it the world's gravity.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body->setCollisionFlags(b.body->getCollisionFlags() |
                              btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  } else if (b.in_world) {
    // A kinematic body without colliders counts as in the world but was not added to Bullet, so
    // there is nothing to remove.
    if (b.in_bullet) world_->removeRigidBody(b.body.get());
    b.in_world = b.in_bullet = false;
    ray_untrack(b);
  }
  b.body->setCollisionShape(shape);
}

void BulletWorld::set_mass(BodyEntry& b, btCollisionShape& shape) {
  const Rigidbody& rb = *b.rb;
  b.kinematic = rb.is_kinematic();
  if (b.kinematic) {
    b.body->setMassProps(0, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(0, 0, 0);
    // An empty shape has no inertia to offer. A solid ball has 2/5·m·r², which is 0.1·m at radius
    // 0.5, so a mass of 2 gets 0.2 about each axis.
    if (b.solids.empty())
      inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());  // a ball of radius 0.5
    else
      shape.calculateLocalInertia(rb.mass(), inertia);
    b.body->setMassProps(rb.mass(), inertia);
  }
  // setMassProps marks a massless body static; ours are kinematic or dynamic, never static.
  b.body->setCollisionFlags(
      (b.body->getCollisionFlags() &
       ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) |
      (b.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
  // The body doesn't fall asleep, so its pairs pass the dispatcher's test for an awake side.
  b.body->forceActivationState(DISABLE_DEACTIVATION);
}

btTransform BulletWorld::put_in(BodyEntry& b, bool fresh, bool was_kinematic) {
  const Rigidbody& rb = *b.rb;
  const Quat rot = b.transform->rotation();
  // Bullet puts a body's origin at its centre of mass. An unrotated body at height 1 with its
  // centre of mass 0.5 above its origin is placed at height 1.5.
  const btTransform pose(to_bt(rot), to_bt(b.transform->position() + rot * b.com));
  b.body->setCenterOfMassTransform(pose);
  b.body->setInterpolationWorldTransform(pose);  // a kinematic body starts at rest
  // A new dynamic body starts with the rigidbody's stored velocities. One that is kinematic, or
  // has just changed kind, starts from zero, and one that stays dynamic keeps the velocities
  // Bullet already holds.
  if (fresh && !b.kinematic) {
    b.body->setLinearVelocity(to_bt(rb.velocity_));
    b.body->setAngularVelocity(
        to_bt(clamp_length(rb.angular_velocity_, rb.max_angular_velocity())));
  } else if (was_kinematic != b.kinematic || b.kinematic) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  }
  b.velocity_due = false;
  b.body->setInterpolationLinearVelocity(b.body->getLinearVelocity());
  b.body->setInterpolationAngularVelocity(b.body->getAngularVelocity());
  // The world-space inertia depends on both the mass properties and the rotation, which have just
  // been set.
  b.body->updateInertiaTensor();
  b.stamp = b.transform->change_stamp();
  b.layer = b.object->layer();
  b.in_world = true;
  b.in_bullet = !b.kinematic || !b.colliders.empty();
  if (b.kinematic && !b.in_bullet) keep_pose(b, false);  // at rest where it is
  if (b.in_bullet)
    world_->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                         btBroadphaseProxy::AllFilter);
  // The body may have a new proxy and no ray leaf; the flag makes the next raycast refresh the
  // body tree before walking it.
  ray_bodies_stale_ = true;
  return pose;
}

// Triggers stay out of the body's shape, so each gets a collision object of its own. Its offset is
// measured from the centre of mass and is refreshed even if the object exists, because a rebuild
// can shift that centre.
void BulletWorld::attach_triggers(BodyEntry& b, const btTransform& pose) {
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
}

void BulletWorld::readd(btCollisionObject* o) {
  if (btRigidBody* body = btRigidBody::upcast(o)) {
    world_->removeRigidBody(body);
    world_->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    ray_bodies_stale_ = true;
    return;
  }
  // Removing the object destroys its broadphase proxy, so the group and mask are read first.
  const int group = o->getBroadphaseHandle()->m_collisionFilterGroup;
  const int mask = o->getBroadphaseHandle()->m_collisionFilterMask;
  world_->removeCollisionObject(o);
  world_->addCollisionObject(o, group, mask);
  if (o->getUserIndex() == kColliderObject)
    ray_track(*static_cast<ColliderEntry*>(o->getUserPointer()));
}

void BulletWorld::refilter_everything() {
  refilter_ = false;
  // The broadphase only filters pairs when they appear: put everything in again.
  const btCollisionObjectArray& all = world_->getCollisionObjectArray();
  // Works from a copy, because each removal and addition reorders the world's own array while it
  // would be walked.
  std::vector<btCollisionObject*> objects(all.size());
  for (int i = 0; i < all.size(); ++i) objects[static_cast<std::size_t>(i)] = all[i];
  for (btCollisionObject* o : objects) readd(o);
}

// Keeps the table symmetric, so either layer's mask gives the same answer: joining 2 and 5 sets
// bit 5 in mask 2 and bit 2 in mask 5. Layers outside 0 to 31 are ignored.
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
  // sync_structure returns early unless this is set, so refilter_ alone would have no effect.
  structure_dirty_ = true;
}

// Recycles dead records and frees retired shapes. Dead colliders are dropped from the moved list
// first, since their addresses will be reused and a stale pointer there would name another
// collider.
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
    // The lists are set aside while the record is reset, then emptied and handed back, so they
    // keep their capacity.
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
  // Compounds go before the shapes their children point at.
  retired_compounds_.clear();
  retired_shapes_.clear();
}

}  // namespace engine::detail
