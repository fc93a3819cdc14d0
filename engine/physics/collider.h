#pragma once
// The base of the collider components: a shape on a scene object that either takes part in the
// simulation (solid) or only reports overlaps (trigger).

#include "engine/physics/bounds.h"
#include "engine/physics/physic_material.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Rigidbody;
namespace detail {
class BulletWorld;
struct ColliderEntry;
}  // namespace detail

/// A collision shape on a scene object. On a rigid body's object or below it, it belongs to the
/// nearest such body; otherwise it is static and follows its transform when that moves.
/// Disabling it (or deactivating its object) removes it from the world and ends its overlaps
/// without exit calls.
class Collider : public Behaviour {
 public:
  /// The kinds of shape.
  enum class Shape { BOX, SPHERE, CAPSULE };

  /// Which kind of shape this is.
  Shape shape() const { return shape_; }
  /// Whether it only reports overlaps (trigger) instead of colliding.
  bool is_trigger() const { return is_trigger_; }
  /// Makes it a trigger or a solid collider.
  void set_is_trigger(bool trigger);
  /// Centre of the shape in the object's local frame.
  Vec3 center() const { return center_; }
  /// Moves the shape's centre in the object's local frame.
  void set_center(Vec3 center);
  /// The collider's surface (friction 0.6, no bounce unless set).
  const PhysicMaterial& material() const { return material_; }
  /// Changes the surface; contacts made from the next step on use it.
  void set_material(const PhysicMaterial& material);
  /// The rigid body this collider belongs to, or null when it is static.
  Rigidbody* attached_rigidbody() const;
  /// The world-space axis-aligned box enclosing the shape (from the transform, also while the
  /// collider is disabled).
  virtual Bounds bounds() const = 0;

  void on_enable() override;
  void on_disable() override;

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}
  /// Subclasses call this when a dimension changes, so the world rebuilds the shape.
  void shape_changed();
  /// The centre of the shape in world space.
  Vec3 world_center() const;

 private:
  friend class detail::BulletWorld;
  Shape shape_;
  bool is_trigger_ = false;
  Vec3 center_{0};
  PhysicMaterial material_;
  detail::ColliderEntry* entry_ = nullptr;
};

}  // namespace engine
