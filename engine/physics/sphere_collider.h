#pragma once
// A sphere-shaped collider.

#include "engine/physics/collider.h"

namespace engine {

/// A sphere of `radius` around `center`; the largest axis of the object's scale scales it.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::SPHERE) {}
  /// Radius in the object's local frame.
  float radius() const { return radius_; }
  /// Changes the radius.
  void set_radius(float radius);
  /// The world-space radius (local radius times the largest scale).
  float world_radius() const;
  /// The axis-aligned box enclosing the sphere in world space.
  Bounds bounds() const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
