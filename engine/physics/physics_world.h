#pragma once
// The physics world of a scene: steps the rigid bodies once per fixed step, reports the contacts of
// each step to behaviours, and answers raycasts. Bullet does the work behind it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/scene_service.h"

namespace engine {

namespace detail {
class BulletWorld;
}

/// What a probe's last hit was, for `PhysicsWorld::ray_hits` to test first: a probe cast from
/// about the same place each step (a racer's ground probe) mostly meets the same collider. The
/// caller keeps it; what it holds is the world's business.
struct RayHint {
  std::size_t slot = 0;
  std::uint64_t id = 0;
};

/// A scene's physics world; get it with `scene.service<PhysicsWorld>()`.
///
/// Each fixed step: bodies and colliders catch up with their transforms, gathered forces are
/// applied, the world advances one step, dynamic bodies write their poses back, and the step's
/// contacts are reported: trigger enter (once), stay (every step of the overlap, the first one
/// included) and exit; collision enter and exit for solid pairs. A pair reports only when at
/// least one side has a rigid body; both sides are told, and a collider on a child of a body tells
/// the behaviours of its own object and those of the body's object. Solid colliders touch from the
/// first step the solver holds a contact between them (a centimetre or so before the surfaces
/// meet, so an impact reports the speed it came in with); triggers report a real overlap.
class PhysicsWorld : public SceneService {
 public:
  /// Layers a raycast sees unless told otherwise: all but "Ignore Raycast".
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  /// The longest ray; longer requests are shortened to it.
  static constexpr float kMaxRayLength = 100000.0f;

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  /// Gravity as an acceleration (0, −9.81, 0 unless set).
  Vec3 gravity() const;
  /// Changes gravity for every body that uses it.
  void set_gravity(Vec3 gravity);

  /// Makes colliders on layers `a` and `b` pass through each other and stop reporting to each
  /// other (or collide again with `ignore` false).
  void ignore_layer_collision(int a, int b, bool ignore = true);
  /// Whether layers `a` and `b` ignore each other.
  bool get_ignore_layer_collision(int a, int b) const;

  /// The first solid collider on a layer of `layer_mask` along the ray from `origin` in
  /// `direction` within `max_distance`. Triggers are never hit, nor are colliders the ray starts
  /// inside. A zero direction or a non-positive distance hits nothing.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = kMaxRayLength,
                                    int layer_mask = kDefaultRaycastLayers);
  /// Whether `raycast` would hit anything, answered sooner: the search stops at the first solid
  /// collider it meets instead of looking on for a nearer one (a ground probe wants no more).
  bool ray_hits(Vec3 origin, Vec3 direction, float max_distance = kMaxRayLength,
                int layer_mask = kDefaultRaycastLayers);
  /// As `ray_hits`, testing the collider `hint` names first and naming the one hit in it: the
  /// answer is the same, found sooner when the ray meets what it met last time.
  bool ray_hits(Vec3 origin, Vec3 direction, float max_distance, int layer_mask, RayHint& hint);
  /// Whether any of the rays from `origins` along `direction` would hit anything: `ray_hits` of
  /// each, or'ed, with `hint` tried first for each; answered at once, by one look at the box
  /// that holds them all, when nothing is near them (a racer's ground probes in the air).
  bool rays_hit(std::span<const Vec3> origins, Vec3 direction, float max_distance, int layer_mask,
                RayHint& hint);
  /// As `raycast`, but it leaves the world as it is: colliders and bodies enabled or changed
  /// since the last step (or the last `raycast`) are not brought in first, so they may not be
  /// seen. For what only draws: a query a windowed run makes and a headless one skips must not
  /// change when the physics world takes in such changes, or the two runs would part.
  std::optional<RaycastHit> raycast_no_sync(Vec3 origin, Vec3 direction,
                                            float max_distance = kMaxRayLength,
                                            int layer_mask = kDefaultRaycastLayers);

  /// One physics step of `dt` seconds and the contact calls of that step (the scene calls this
  /// once per fixed step).
  void fixed_step(float dt) override;

  /// Number of steps taken so far.
  long step_count() const;
  /// Number of enabled colliders.
  std::size_t collider_count() const;
  /// Number of enabled rigid bodies.
  std::size_t body_count() const;
  /// Number of pairs the broadphase holds after the last step (what the filters let through):
  /// what the narrowphase looks at every step.
  int pair_count() const;

  /// The backend (for the components of this folder).
  detail::BulletWorld& backend() { return *impl_; }

 private:
  std::unique_ptr<detail::BulletWorld> impl_;
};

}  // namespace engine
