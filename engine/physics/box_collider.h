#pragma once
// A box-shaped collider.

#include "engine/physics/collider.h"

namespace engine {

/// A box of `size` (in the object's local frame, scaled by its transform) around `center`.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::BOX) {}
  /// Full size along the local axes.
  Vec3 size() const { return size_; }
  /// Changes the full size along the local axes.
  void set_size(Vec3 size);
  /// The axis-aligned box enclosing the (possibly rotated) box in world space.
  Bounds bounds() const override;

 private:
  Vec3 size_{1};
};

}  // namespace engine
