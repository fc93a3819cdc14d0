#pragma once
// Private to engine/physics: the Bullet world behind PhysicsWorld and the records that tie Bullet's
// objects to our colliders and rigid bodies. Only this folder's sources include it.
//
// How our objects map onto Bullet's:
// - a rigid body is one btRigidBody whose frame is the body's centre of mass; its solid colliders
//   make its shape (the collider's own shape when there is one unrotated collider, else a
//   compound);
// - a static collider (no body above it) is a static btCollisionObject;
// - a trigger is a btCollisionObject without contact response: static when it has no body,
//   otherwise kinematic and moved along with its body before every step.
// Filtering (layers, "at least one side has a body", a body's own parts) happens in the broadphase,
// so Bullet never builds pairs we would not report.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/transform.h"

namespace engine {

class Collider;
class GameObject;
struct RayHint;
class Rigidbody;
class Transform;

namespace detail {

inline btVector3 to_bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 to_vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat to_quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

struct BodyEntry;
class BulletWorld;

/// What the user pointer of a Bullet object is, stored in its user index.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

/// The record of one enabled collider.
struct ColliderEntry {
  BulletWorld* world = nullptr;
  Collider* collider = nullptr;
  Transform* transform = nullptr;
  GameObject* object = nullptr;
  std::uint64_t id = 0;  // fresh on every enable: a re-enabled collider starts its overlaps afresh
  bool alive = true;
  bool placed = false;      // has a shape and an owner
  bool needs_shape = true;  // dimensions or trigger flag changed
  bool queued = false;      // in BulletWorld::dirty_colliders_
  bool trigger = false;
  int layer = 0;
  std::uint64_t stamp = 0;  // transform stamp at the last sync
  Vec3 scale{1};            // world scale the shape was built for
  float volume = 0;
  BodyEntry* body = nullptr;  // owning body, null when static
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> own;  // static collider or trigger; null for a body's solid
  Vec3 local_position{0};  // pose in the owning body's frame (not its centre of mass)
  Quat local_rotation{1, 0, 0, 0};
  btTransform offset = btTransform::getIdentity();  // a trigger's pose in its body's Bullet frame
  int static_index = -1;                            // position in BulletWorld::statics_
  std::size_t slot = 0;                             // position in BulletWorld::colliders_
  /// While static: queues the collider for the next pose pass when its transform moves or its
  /// layer changes, so a step looks only at the statics that changed.
  struct PoseWatch : TransformWatch {
    ColliderEntry* entry = nullptr;
    void transform_changed() override;
  } pose_watch;
  bool pose_queued = false;        // in BulletWorld::moved_statics_
  btDbvtNode* ray_leaf = nullptr;  // a solid static's leaf in BulletWorld's ray tree of its layer
  int ray_layer = -1;              // the layer of that tree
};

/// The record of one enabled rigid body.
struct BodyEntry {
  BulletWorld* world = nullptr;
  Rigidbody* rb = nullptr;
  Transform* transform = nullptr;
  GameObject* object = nullptr;
  bool alive = true;
  bool needs_rebuild = true;
  bool queued = false;
  bool in_world = false;  // built and kept in step with the scene
  // Added to Bullet's world. A kinematic body without colliders can touch nothing and no ray
  // sees it, so it stays out (a ragdoll's idle limbs): Bullet would still move it through the
  // broadphase and pair it with every body nearby on every step.
  bool in_bullet = false;
  // Out of Bullet's world and kinematic (a ragdoll's idle limb): nothing reads its pose but the
  // velocity of the last step's move, which is worked out only when somebody asks. Each step
  // keeps what the transform's world pose is made of then (`Transform::PoseInputs`, a copy: no
  // product of matrices), in turns in `poses`; `moved` tells whether the last step found the
  // transform moved, else the pose before the step is the one at the step.
  mutable bool velocity_due = false;
  float velocity_dt = 0;
  std::array<Transform::PoseInputs, 2> poses;
  int pose_slot = 0;  // the pose at the last step; the one before is in the other slot
  bool moved = false;
  bool kinematic = false;
  int layer = 0;
  int depth = 0;  // ancestors of the body's object: parents write their pose back first
  std::uint64_t stamp = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> empty;
  std::vector<ColliderEntry*> colliders;  // every attached collider
  std::vector<ColliderEntry*> solids;     // the shape's children, in child order
  std::vector<ColliderEntry*> triggers;   // attached triggers, moved with the body
  std::vector<ColliderEntry*> remote;     // attached colliders on other objects than the body's
  Vec3 com{0};                            // centre of mass in the body's frame
  Vec3 step_velocity{0};                  // velocity before the last step
  float drag = -1, angular_drag = -1, damping_dt = -1;  // what Bullet's damping was computed for
  std::size_t slot = 0;                                 // position in BulletWorld::bodies_
  btDbvtNode* ray_leaf = nullptr;  // its leaf in BulletWorld's ray tree of bodies
};

/// Bullet's world, with a box pass that looks only at what can be awake. Bullet's own pass walks
/// every object to ask whether it is active, yet the static colliders (most of a course) are put
/// to sleep when they are made and nothing wakes them: only bodies and the triggers moved with
/// them are refreshed. This pass calls Bullet's refresh for those alone, in the world's order,
/// so the broadphase sees the very same calls.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                btConstraintSolver* solver, btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    awake_.reserve(256);  // a race's bodies and more: reading the order anew allocates nothing
  }
  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    awake_stale_ = true;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    awake_stale_ = true;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }
  void removeRigidBody(btRigidBody* body) override {
    awake_stale_ = true;
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }
  void updateAabbs() override {
    if (m_forceUpdateAllAabbs) {
      btDiscreteDynamicsWorld::updateAabbs();
      return;
    }
    if (awake_stale_) {
      // Removing an object moves the last one into its place: the order is read anew.
      awake_stale_ = false;
      awake_.clear();
      for (int i = 0; i < m_collisionObjects.size(); ++i)
        if (!m_collisionObjects[i]->isStaticObject()) awake_.push_back(m_collisionObjects[i]);
    }
    for (btCollisionObject* o : awake_)
      if (o->isActive()) updateSingleAabb(o);
  }

 private:
  std::vector<btCollisionObject*> awake_;  // what is not static, in the world's order
  bool awake_stale_ = true;
};

/// A pair of touching colliders, ordered by id.
struct ContactPair {
  ColliderEntry* a = nullptr;
  ColliderEntry* b = nullptr;
  bool trigger = false;
  Vec3 point{0};
  Vec3 normal{0};  // from b towards a
  float separation = 0;
};

/// The Bullet world and everything that keeps it in step with the scene.
class BulletWorld {
 public:
  BulletWorld();
  ~BulletWorld();
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  // -- registration, from the components' on_enable / on_disable and setters
  /// An enabled collider joins; it is placed at the next sync.
  void add_collider(Collider& c);
  /// A collider leaves at once; its pairs end without exit calls.
  void remove_collider(Collider& c);
  /// A collider's shape or trigger flag changed.
  void collider_changed(Collider& c);
  /// An enabled body joins and claims the colliders below it at the next sync.
  void add_body(Rigidbody& rb);
  /// A body leaves at once (its velocity kept in the component); its colliders find new owners.
  void remove_body(Rigidbody& rb);
  /// A body's mass or kinematic flag changed.
  void body_changed(Rigidbody& rb);
  /// A collider's material changed: the contact points it already holds take the new values.
  void material_changed(Collider& c);

  // -- queries for the components
  /// The body a collider belongs to (or would, once placed).
  static Rigidbody* owner_of(const Collider& c);
  /// The Bullet body of a dynamic body in the world, else null.
  btRigidBody* dynamic_body(const Rigidbody& rb) const;
  /// The Bullet body of any body in the world, else null.
  btRigidBody* any_body(const Rigidbody& rb) const;
  /// A body's centre of mass in world space.
  static Vec3 center_of_mass(const Rigidbody& rb);
  /// Writes the combined friction and bounciness of the two colliders behind a contact point
  /// (sides 0 and 1 with their compound child indices) into the point.
  static void apply_materials(btManifoldPoint& point, const btCollisionObject* o0, int index0,
                              const btCollisionObject* o1, int index1);

  // -- the world
  /// Gravity as an acceleration.
  Vec3 gravity() const { return gravity_; }
  /// Changes gravity (applied to each body every step).
  void set_gravity(Vec3 g) { gravity_ = g; }
  /// Lets layers `a` and `b` collide or not; pairs are refiltered at the next sync.
  void set_layers_collide(int a, int b, bool collide);
  /// Whether layers `a` and `b` collide.
  bool layers_collide(int a, int b) const { return (masks_[a] >> b) & 1u; }
  /// The nearest solid collider on the mask along the ray; with `sync`, after the colliders and
  /// bodies changed since the last step are brought in.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                                    bool sync = true);
  /// Whether `raycast` (with `sync`) would hit anything: the walk stops at the first hit. The
  /// solid static `hint` names is tested first; a hit on a solid static is written to it.
  bool ray_hits(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                RayHint* hint = nullptr);
  /// Whether any of the rays from `origins` would hit anything (`ray_hits` of each, or'ed).
  bool rays_hit(std::span<const Vec3> origins, Vec3 direction, float max_distance, int layer_mask,
                RayHint* hint);
  /// One step: sync, forces, Bullet's step, write-back, contact calls.
  void step(float dt);

  /// Steps taken.
  long step_count() const { return steps_; }
  /// Enabled colliders.
  std::size_t collider_count() const { return colliders_.size(); }
  /// Enabled bodies.
  std::size_t body_count() const { return bodies_.size(); }
  /// Pairs in the broadphase's pair cache (what the filters let through).
  int broadphase_pair_count() const { return world_->getPairCache()->getNumOverlappingPairs(); }
  /// A static collider's transform moved or its layer changed: it is looked at in the next step.
  void static_moved(ColliderEntry& e);

 private:
  class Filter;
  class Dispatcher;
  class RayCallback;
  friend class Filter;
  friend class RayCallback;

  /// What the broadphase needs to know about a Bullet object.
  struct Info {
    const BodyEntry* body;
    bool trigger;
    bool dynamic;
    int layer;
  };
  static Info info_of(const btCollisionObject* o);
  static ColliderEntry* collider_of(const btCollisionObject* o, int child);

  void sync_structure();
  void place_collider(ColliderEntry& e);
  void detach_collider(ColliderEntry& e);
  void make_static(ColliderEntry& e);
  /// Makes a body's Bullet body anew from its colliders, in these steps:
  void rebuild_body(BodyEntry& b);
  /// its parts (solids, triggers, parts on other objects) and centre of mass;
  void gather_parts(BodyEntry& b);
  /// its shape: empty, its one collider's, or a compound of them (handed out in `compound`);
  btCollisionShape* body_shape(BodyEntry& b, std::unique_ptr<btCompoundShape>& compound);
  /// the Bullet body made, or taken out of the world to be changed, with the new shape;
  void take_out_or_make(BodyEntry& b, btCollisionShape* shape);
  /// mass, inertia and the kinematic flag;
  void set_mass(BodyEntry& b, btCollisionShape& shape);
  /// its pose and velocities, back in the world; returns the pose;
  btTransform put_in(BodyEntry& b, bool fresh, bool was_kinematic);
  /// and its triggers' objects, which move along with it.
  void attach_triggers(BodyEntry& b, const btTransform& pose);
  void refilter_everything();
  void readd(btCollisionObject* o);
  void queue(ColliderEntry& e);
  void queue(BodyEntry& b);
  BodyEntry* find_owner(const ColliderEntry& e) const;
  void sync_poses();
  void move_static(ColliderEntry& e);
  void teleport(BodyEntry& b);
  /// Keeps the pose inputs of a kinematic body out of Bullet for this step.
  static void keep_pose(BodyEntry& b, bool moved);
  /// A kept pose of such a body as Bullet's frame (its centre of mass), as `teleport` makes it.
  static btTransform kept_pose(const BodyEntry& b, int slot);
  bool remote_moved(BodyEntry& b);
  void place_triggers(BodyEntry& b);
  void apply_forces(float dt);
  void write_back();
  void overlap_trigger(const btCollisionObject* o0, const btCollisionObject* o1);
  void collect_contacts();
  void dispatch();
  void drop_pairs(const ColliderEntry& e);
  void free_graveyard();
  /// The ray trees: what a ray can hit (solid statics; bodies in Bullet), without the triggers
  /// Bullet's broadphase also holds, each leaf with the box Bullet's broadphase has for the
  /// object (so a ray meets exactly the objects it would meet there). A static's leaf follows
  /// it as it is added, moved or taken out; the bodies' follow Bullet's boxes before each ray
  /// after a change.
  void ray_track(ColliderEntry& e);
  void ray_untrack(ColliderEntry& e);
  void ray_untrack(BodyEntry& b);
  void refresh_ray_bodies();
  void tidy_ray_trees();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<DynamicsWorld> world_;
  std::unique_ptr<Filter> filter_;

  Vec3 gravity_{0, -9.81f, 0};
  std::array<std::uint32_t, 32> masks_;
  std::uint64_t next_id_ = 0;
  long steps_ = 0;
  bool structure_dirty_ = false;
  bool refilter_ = false;
  bool dispatching_ = false;
  bool write_order_dirty_ = false;

  std::vector<std::unique_ptr<ColliderEntry>> colliders_;
  std::vector<std::unique_ptr<BodyEntry>> bodies_;
  std::vector<ColliderEntry*> statics_;
  std::vector<ColliderEntry*> moved_statics_;  // statics to look at in the next pose pass
  std::vector<BodyEntry*> write_order_;
  std::vector<ColliderEntry*> dirty_colliders_;
  std::vector<BodyEntry*> dirty_bodies_;
  /// Trigger pairs whose shapes overlapped in this step's narrowphase (a trigger first).
  std::vector<std::pair<ColliderEntry*, ColliderEntry*>> trigger_overlaps_;
  std::vector<std::unique_ptr<ColliderEntry>> dead_colliders_;
  std::vector<std::unique_ptr<BodyEntry>> dead_bodies_;
  std::vector<std::unique_ptr<ColliderEntry>> spare_colliders_;  // freed records, for reuse
  std::vector<std::unique_ptr<BodyEntry>> spare_bodies_;
  std::vector<std::unique_ptr<btCollisionShape>> retired_shapes_;
  std::vector<std::unique_ptr<btCompoundShape>> retired_compounds_;

  std::vector<ContactPair> pairs_;     // touching after the last step, sorted by ids
  std::vector<ContactPair> touching_;  // being gathered for this step
  std::vector<ContactPair> exits_;
  std::vector<char> fresh_;  // touching_[i] began this step

  /// The solid statics, one tree per layer (leaves: the btCollisionObject of each), so a ray on
  /// a layer mask (the ground probes') walks only the colliders it can see.
  struct RayStatics {
    btDbvt tree;
    int changes = 0;  // leaves added or removed since the tree was rebalanced
  };
  std::array<RayStatics, 32> ray_statics_;
  std::uint32_t ray_static_layers_ = 0;  // the layers whose tree has leaves
  btDbvt ray_bodies_;                    // leaves: the btRigidBody of each body in Bullet
  std::uint32_t ray_body_layers_ = 0;    // the layers of the solids of the bodies in it
  bool ray_bodies_stale_ = true;
  btAlignedObjectArray<const btDbvtNode*> ray_stack_;
};

}  // namespace detail
}  // namespace engine
