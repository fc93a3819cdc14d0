/*
 * Turns a collider into the Bullet shape and the world pose that bodies and static objects are
 * built from. World scale is baked into the shape's dimensions, so a change of scale needs a new
 * shape, while the pose carries rotation and position alone. The volume handed back with the shape
 * later weights the collider's share of its body's centre of mass.
 */
#include "engine/physics/bullet_shapes.h"

#include <algorithm>

#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/transform.h"

namespace engine::detail {

namespace {
constexpr float kMinDimension = 1e-4f;
constexpr float kBoxMargin = 0.04f;
}  // namespace

Vec3 abs_scale(const Transform& t) {
  return glm::abs(t.lossy_scale());
}

std::unique_ptr<btCollisionShape> make_shape(const Collider& c, float& volume) {
  switch (c.shape()) {
    case Collider::Shape::BOX: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const Vec3 half =
          glm::max(glm::abs(box.size() * abs_scale(c.transform())) * 0.5f, Vec3(kMinDimension));
      auto shape = std::make_unique<btBoxShape>(to_bt(half));
      // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
      const float smallest = std::min({half.x, half.y, half.z});
      // A box with a half-thickness of 0.05 is under the 0.08 limit, so its margin becomes 0.025
      // and half of the thin side stays as core.
      if (smallest < 2 * kBoxMargin) shape->setMargin(smallest * 0.5f);
      volume = 8 * half.x * half.y * half.z;
      return shape;
    }
    case Collider::Shape::SPHERE: {
      const float r = std::max(static_cast<const SphereCollider&>(c).world_radius(), kMinDimension);
      volume = 4.0f / 3.0f * glm::pi<float>() * r * r * r;
      return std::make_unique<btSphereShape>(r);
    }
    case Collider::Shape::CAPSULE: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      // The height includes both caps: height 1.8 and radius 0.4 leave a cylinder of 1.0. A height
      // under twice the radius leaves 0, a plain ball.
      const float r = std::max(cap.world_radius(), kMinDimension);
      // Bullet's height is the cylinder between the caps.
      const float cylinder = std::max(cap.world_height() - 2 * r, 0.0f);
      volume = glm::pi<float>() * r * r * cylinder + 4.0f / 3.0f * glm::pi<float>() * r * r * r;
      switch (cap.axis()) {
        case CapsuleCollider::Axis::X:
          return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case CapsuleCollider::Axis::Z:
          return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        case CapsuleCollider::Axis::Y:
          break;
      }
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  // A shape kind with no case above collides with nothing and, at zero volume, doesn't shift a
  // body's centre of mass.
  volume = 0;
  return std::make_unique<btEmptyShape>();
}

btTransform collider_pose(const ColliderEntry& e) {
  return btTransform(to_bt(e.transform->rotation()),
                     to_bt(e.transform->transform_point(e.collider->center())));
}

}  // namespace engine::detail
