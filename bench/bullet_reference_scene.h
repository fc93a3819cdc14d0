#pragma once
// The physics benchmark's course built straight on Bullet, with none of our layer: the baseline
// `bench/physics_bench` measures PhysicsWorld against. Built only with the benchmarks
// (target rr_physics_reference); the game never links it.

#include <memory>

#include "engine/core/math.h"

namespace engine {

/// Static boxes, trigger boxes, teleported obstacle boxes and capsule bodies, set up the way
/// PhysicsWorld sets up the same objects (friction, sleeping statics, no deactivation, statics
/// never paired with statics), but stepped, filtered and queried with plain Bullet calls.
class BulletReferenceScene {
 public:
  BulletReferenceScene();
  ~BulletReferenceScene();
  BulletReferenceScene(const BulletReferenceScene&) = delete;
  BulletReferenceScene& operator=(const BulletReferenceScene&) = delete;

  /// A static box; `ground` ones are what `ground_ray` sees.
  void add_static_box(Vec3 center, Vec3 size, bool ground);
  /// A static trigger box (no contact response).
  void add_trigger_box(Vec3 center, Vec3 size);
  /// A static box moved by `move_obstacle`; returns its index.
  int add_obstacle(Vec3 center, Vec3 size);
  /// Teleports obstacle `i`.
  void move_obstacle(int i, Vec3 center);
  /// A dynamic capsule of mass 1 with its rotation frozen; returns its index.
  int add_capsule(Vec3 position, float radius, float height);
  /// Position of capsule `i`.
  Vec3 position(int i) const;
  /// Velocity of capsule `i`.
  Vec3 velocity(int i) const;
  /// Sets the velocity of capsule `i`.
  void set_velocity(int i, Vec3 v);
  /// Teleports capsule `i`.
  void set_position(int i, Vec3 p);
  /// Adds an acceleration to capsule `i` for the next step.
  void add_acceleration(int i, Vec3 a);
  /// Whether a ray from `from` to `to` meets a ground box.
  bool ground_ray(Vec3 from, Vec3 to) const;
  /// One step of `dt` seconds.
  void step(float dt);
  /// Pairs in the broadphase's pair cache (what the filters let through).
  int broadphase_pair_count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
