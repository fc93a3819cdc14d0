#pragma once
// A capsule-shaped collider: the shape of the racing characters.

#include "engine/physics/collider.h"

namespace engine {

/// A capsule around `center` along one local axis. `height` is the total length, both caps
/// included; a height below twice the radius makes it a sphere.
class CapsuleCollider : public Collider {
 public:
  /// The local axis the capsule lies along.
  enum class Axis { X, Y, Z };

  CapsuleCollider() : Collider(Shape::CAPSULE) {}
  /// Radius of the caps and the cylinder.
  float radius() const { return radius_; }
  /// Changes the radius.
  void set_radius(float radius);
  /// Total length along the axis, caps included.
  float height() const { return height_; }
  /// Changes the total length.
  void set_height(float height);
  /// The local axis of the capsule.
  Axis axis() const { return axis_; }
  /// Changes the local axis.
  void set_axis(Axis axis);
  /// World-space radius: the local radius times the larger scale across the axis.
  float world_radius() const;
  /// World-space total height: the local height times the scale along the axis (at least twice
  /// the world radius).
  float world_height() const;
  /// The axis-aligned box enclosing the capsule in world space.
  Bounds bounds() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis axis_ = Axis::Y;
};

}  // namespace engine
