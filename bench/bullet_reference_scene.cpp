/*
 * Builds and steps a small Bullet world behind an opaque `Impl`, which owns the shapes and the
 * objects that use them. Static boxes, triggers and obstacles share one creation path and differ
 * only in flags and collision group, while capsules are dynamic bodies. Obstacles and capsules are
 * addressed by the index returned when they were added; those indices are not range-checked and
 * stay valid because nothing is removed before destruction. Velocities, positions and
 * accelerations set between steps take effect in the next `step`.
 */
#include "bench/bullet_reference_scene.h"

#include <cmath>
#include <vector>

#include "bench/bare_bullet.h"

namespace engine {

using bench::bt;
using bench::kGroundGroup;
using bench::kStaticGroups;
using bench::vec;

struct BulletReferenceScene::Impl : bench::BareBulletWorld {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  // Non-owning pointers into `statics`; growth of that vector moves the unique_ptrs, not the
  // objects, so they stay valid.
  std::vector<btCollisionObject*> obstacles;
  std::vector<std::unique_ptr<btRigidBody>> capsules;
  // Bullet multiplies the frictions of the two touching objects, so sqrt(0.6) on both gives a
  // contact 0.6.
  float friction = std::sqrt(0.6f);

  btCollisionObject& add_static(Vec3 center, Vec3 size, int flags, int group) {
    // Bullet boxes take half extents: a size of 4 x 1 x 2 becomes 2 x 0.5 x 1.
    shapes.push_back(std::make_unique<btBoxShape>(bt(size * 0.5f)));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | flags);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    o->setFriction(friction);
    o->forceActivationState(ISLAND_SLEEPING);
    // Statics never pair with statics (moved obstacles, triggers and ground included), as in
    // our layer: their mask leaves out every group a static can be in.
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter | group,
                             btBroadphaseProxy::AllFilter & ~kStaticGroups);
    statics.push_back(std::move(o));
    return *statics.back();
  }

  // Runs before the members and the base world are destroyed, so the world never holds a pointer
  // to a freed object.
  ~Impl() {
    for (auto& c : capsules) world.removeRigidBody(c.get());
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }
};

BulletReferenceScene::BulletReferenceScene() : impl_(std::make_unique<Impl>()) {}

BulletReferenceScene::~BulletReferenceScene() = default;

void BulletReferenceScene::add_static_box(Vec3 center, Vec3 size, bool ground) {
  impl_->add_static(center, size, 0, ground ? kGroundGroup : 0);
}

void BulletReferenceScene::add_trigger_box(Vec3 center, Vec3 size) {
  impl_->add_static(center, size, btCollisionObject::CF_NO_CONTACT_RESPONSE,
                    btBroadphaseProxy::SensorTrigger);
}

int BulletReferenceScene::add_obstacle(Vec3 center, Vec3 size) {
  impl_->obstacles.push_back(&impl_->add_static(center, size, 0, 0));
  return static_cast<int>(impl_->obstacles.size()) - 1;
}

void BulletReferenceScene::move_obstacle(int i, Vec3 center) {
  btCollisionObject* o = impl_->obstacles[static_cast<std::size_t>(i)];
  o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  // The world refreshes bounds only for active objects, and this one sleeps; without this call the
  // broadphase and rays would keep using the old place.
  impl_->world.updateSingleAabb(o);
}

int BulletReferenceScene::add_capsule(Vec3 position, float radius, float height) {
  // Bullet's capsule height excludes the two caps: height 2 with radius 0.5 passes 1. A height
  // below twice the radius would pass a negative length.
  impl_->shapes.push_back(std::make_unique<btCapsuleShape>(radius, height - 2 * radius));
  btCollisionShape* shape = impl_->shapes.back().get();
  btVector3 inertia;
  shape->calculateLocalInertia(1, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
  auto body = std::make_unique<btRigidBody>(info);
  body->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(position)));
  body->setFriction(impl_->friction);
  body->setAngularFactor(0);
  body->forceActivationState(DISABLE_DEACTIVATION);
  impl_->world.addRigidBody(body.get());
  impl_->capsules.push_back(std::move(body));
  return static_cast<int>(impl_->capsules.size()) - 1;
}

Vec3 BulletReferenceScene::position(int i) const {
  return vec(impl_->capsules[static_cast<std::size_t>(i)]->getWorldTransform().getOrigin());
}

Vec3 BulletReferenceScene::velocity(int i) const {
  return vec(impl_->capsules[static_cast<std::size_t>(i)]->getLinearVelocity());
}

void BulletReferenceScene::set_velocity(int i, Vec3 v) {
  impl_->capsules[static_cast<std::size_t>(i)]->setLinearVelocity(bt(v));
}

void BulletReferenceScene::set_position(int i, Vec3 p) {
  btRigidBody& b = *impl_->capsules[static_cast<std::size_t>(i)];
  // Also resets the interpolation transform, and leaves the velocity as it was.
  b.setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), bt(p)));
}

void BulletReferenceScene::add_acceleration(int i, Vec3 a) {
  // Calls before the same step add up; Bullet clears the forces once it has stepped.
  impl_->capsules[static_cast<std::size_t>(i)]->applyCentralForce(bt(a));  // mass 1
}

bool BulletReferenceScene::ground_ray(Vec3 from, Vec3 to) const {
  btCollisionWorld::ClosestRayResultCallback cb(bt(from), bt(to));
  // Filtering must pass both ways: the statics' mask accepts the default group, and the ray's mask
  // accepts only ground boxes, so triggers, obstacles and capsules are missed.
  cb.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
  cb.m_collisionFilterMask = kGroundGroup;
  impl_->world.rayTest(bt(from), bt(to), cb);
  return cb.hasHit();
}

void BulletReferenceScene::step(float dt) {
  // With the fixed step equal to `dt` and one substep at most, each call advances exactly one
  // step, without interpolation.
  impl_->world.stepSimulation(dt, 1, dt);
}

int BulletReferenceScene::broadphase_pair_count() const {
  return impl_->world.getPairCache()->getNumOverlappingPairs();
}

}  // namespace engine
