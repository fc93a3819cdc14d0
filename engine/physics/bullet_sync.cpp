// BulletWorld's pose sync around a step: moved statics and bodies teleported before it, the
// gathered forces applied, dynamic poses written back after it.
#include <algorithm>

#include "engine/physics/bullet_shapes.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine::detail {

namespace {

/// The per-step damping factor Bullet needs so that one step divides the velocity by
/// (1 + drag × dt): Bullet multiplies by (1 − damping)^dt.
float bullet_damping(float drag, float dt) {
  if (drag <= 0) return 0;
  return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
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

}  // namespace

void BulletWorld::move_static(ColliderEntry& e) {
  if (!approx(abs_scale(*e.transform), e.scale, 1e-6f)) {
    e.needs_shape = true;  // rebuilt (at the new pose) right after the pose pass
    queue(e);
    return;
  }
  e.own->setWorldTransform(collider_pose(e));
  world_->updateSingleAabb(e.own.get());
  ray_track(e);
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

void BulletWorld::keep_pose(BodyEntry& b, bool moved) {
  if (moved) b.pose_slot ^= 1;
  b.transform->pose_inputs(b.poses[static_cast<std::size_t>(b.pose_slot)]);
  b.moved = moved;
  b.stamp = b.transform->change_stamp();
}

btTransform BulletWorld::kept_pose(const BodyEntry& b, int slot) {
  Vec3 pos;
  Quat rot;
  b.poses[static_cast<std::size_t>(slot)].world_pose(pos, rot);
  return btTransform(to_bt(rot), to_bt(pos + rot * b.com));  // as teleport makes it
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
      // Bullet does not hold it: only its pose inputs are kept, for its velocity.
      b.velocity_due = false;
      if (b.transform->change_stamp() != b.stamp)
        keep_pose(b, true);
      else
        b.moved = false;
    } else if (b.transform->change_stamp() != b.stamp) {
      teleport(b);
    }
    if (b.object->layer() != b.layer) {
      b.layer = b.object->layer();
      if (b.in_bullet) readd(b.body.get());
    }
    for (ColliderEntry* e : b.colliders)
      if (e->object->layer() != e->layer) {
        e->layer = e->object->layer();
        ray_bodies_stale_ = true;  // the layers the ray tree of bodies holds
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
    const PendingForces f = rb.take_pending_forces();  // a kinematic body drops them
    if (b.kinematic && !b.in_bullet) {
      b.velocity_due = true;  // the velocity of this step's move, when somebody asks
      b.velocity_dt = dt;
    }
    if (!b.kinematic) {
      btRigidBody& body = *b.body;
      const float inv_mass = 1.0f / rb.mass();
      Vec3 v = to_vec(body.getLinearVelocity()) + (f.force * inv_mass + f.acceleration) * dt +
               f.impulse * inv_mass + f.velocity_change;
      const Vec3 angular_momentum = f.torque * dt + f.angular_impulse;
      Vec3 w = to_vec(body.getAngularVelocity()) + f.angular_acceleration * dt +
               f.angular_velocity_change;
      if (angular_momentum != Vec3(0))
        w += to_vec(body.getInvInertiaTensorWorld() * to_bt(angular_momentum));
      const Vec3 lf = linear_factor(rb.constraints());
      const Vec3 af = angular_factor(rb.constraints());
      v *= lf;
      w = clamp_length(w * af, rb.max_angular_velocity());
      body.setLinearVelocity(to_bt(v));
      body.setAngularVelocity(to_bt(w));
      body.setLinearFactor(to_bt(lf));
      body.setAngularFactor(to_bt(af));
      if (b.drag != rb.drag() || b.angular_drag != rb.angular_drag() || b.damping_dt != dt) {
        b.drag = rb.drag();
        b.angular_drag = rb.angular_drag();
        b.damping_dt = dt;
        body.setDamping(bullet_damping(rb.drag(), dt), bullet_damping(rb.angular_drag(), dt));
      }
      body.setGravity(rb.use_gravity() ? to_bt(gravity_) : btVector3(0, 0, 0));
      b.step_velocity = v;
    }
  }
}

void BulletWorld::write_back() {
  for (BodyEntry* b : write_order_) {
    if (!b->alive || !b->in_world || b->kinematic) continue;
    btRigidBody& body = *b->body;
    const float max = b->rb->max_angular_velocity();
    const btVector3 w = body.getAngularVelocity();
    if (w.length2() > max * max) body.setAngularVelocity(w * (max / w.length()));
    const btTransform& t = body.getWorldTransform();
    const Quat rot = to_quat(t.getRotation());
    b->transform->set_position_and_rotation(to_vec(t.getOrigin()) - rot * b->com, rot);
    b->stamp = b->transform->change_stamp();
  }
}

}  // namespace engine::detail
