#pragma once
// Position, rotation and scale of a scene object in its parent's frame, the hierarchy of scene
// objects, and the world pose derived from it (cached, recomputed after a change up the chain).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

/// Frame in which `rotate` and `translate` apply their argument.
enum class Space { SELF, WORLD };

class Transform;

/// Hears when one transform's world pose may have changed or its object's layer changed, so a
/// system can keep only what moved in step instead of checking everything it holds each frame.
class TransformWatch {
 public:
  TransformWatch() = default;
  TransformWatch(const TransformWatch&) = delete;
  TransformWatch& operator=(const TransformWatch&) = delete;

  /// Starts watching `t` (leaving what it watched before).
  void watch(Transform& t);
  /// Stops watching (nothing happens when it watches nothing).
  void unwatch();
  /// The transform watched, or null (also once that transform is gone).
  Transform* watched() const { return watched_; }

 protected:
  ~TransformWatch() { unwatch(); }
  /// Called on each change, in the middle of it: note what changed and read it later; do not
  /// change transforms or the hierarchy here.
  virtual void transform_changed() = 0;

 private:
  friend class Transform;
  Transform* watched_ = nullptr;
  TransformWatch* next_ = nullptr;  // the next watch of the same transform
};

/// The transform component every scene object has.
class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // -- world pose
  /// World position.
  Vec3 position() const {
    if (dirty_) update_world();
    return world_position_;
  }
  /// Moves the object so its world position is `p`.
  void set_position(Vec3 p);
  /// World rotation.
  Quat rotation() const {
    if (dirty_) update_world();
    return world_rotation_;
  }
  /// Turns the object so its world rotation is `q`.
  void set_rotation(Quat q);
  /// Sets world position and rotation together.
  void set_position_and_rotation(Vec3 p, Quat q);
  /// World scale as far as a rotated, non-uniformly scaled chain allows (product of local scales).
  Vec3 lossy_scale() const;
  /// World rotation as Euler angles in degrees.
  Vec3 euler_angles() const { return engine::euler_angles(rotation()); }
  /// Sets the world rotation from Euler angles in degrees.
  void set_euler_angles(Vec3 deg) { set_rotation(euler(deg)); }

  // -- local pose
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p);
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q);
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);
  Vec3 local_euler_angles() const { return engine::euler_angles(local_rotation_); }
  void set_local_euler_angles(Vec3 deg) { set_local_rotation(euler(deg)); }

  // -- directions of the world rotation
  Vec3 forward() const { return rotation() * dir::forward; }
  Vec3 right() const { return rotation() * dir::right; }
  Vec3 up() const { return rotation() * dir::up; }

  /// Turns by Euler angles in degrees, about the object's own axes (SELF) or the world axes.
  void rotate(Vec3 euler_degrees, Space space = Space::SELF);
  /// Turns by `degrees` about `axis`, given in the object's frame (SELF) or the world's.
  void rotate(Vec3 axis, float degrees, Space space = Space::SELF);
  /// Moves by `delta`, given in the object's frame (SELF) or the world's.
  void translate(Vec3 delta, Space space = Space::SELF);
  /// Turns the forward axis towards a world point.
  void look_at(Vec3 world_point, Vec3 world_up = dir::up);

  /// Local point to world point.
  Vec3 transform_point(Vec3 p) const;
  /// World point to local point.
  Vec3 inverse_transform_point(Vec3 p) const;
  /// Local direction to world direction (rotation only).
  Vec3 transform_direction(Vec3 d) const { return rotation() * d; }
  /// World direction to local direction (rotation only).
  Vec3 inverse_transform_direction(Vec3 d) const { return glm::inverse(rotation()) * d; }
  /// The local-to-world matrix.
  const Mat4& local_to_world() const;

  // -- hierarchy
  /// The parent, or null at the root.
  Transform* parent() const { return parent_; }
  /// Moves under `parent` (null: the scene root) as the last child. With `world_position_stays`
  /// the world pose is kept, otherwise the local pose. Refuses (with a log line) to make a cycle.
  void set_parent(Transform* parent, bool world_position_stays = true);
  /// The topmost ancestor (this one at the root).
  Transform& root();
  /// Number of direct children.
  int child_count() const { return static_cast<int>(children_.size()); }
  /// The direct child at `index` in sibling order.
  Transform& child(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
  /// The direct children in sibling order.
  const std::vector<Transform*>& children() const { return children_; }
  /// The first direct child called `name`, or null.
  Transform* find_child(std::string_view name) const;
  /// Resolves a path of names separated by '/' below this transform ("Finish_Line/Finish_Point").
  Transform* find(std::string_view path) const;
  /// Position among the siblings (or among the scene's roots).
  int sibling_index() const;
  /// Moves to `index` among the siblings (clamped).
  void set_sibling_index(int index);
  /// Moves behind every sibling (drawn last, on top in UI).
  void set_as_last_sibling();
  /// Moves before every sibling.
  void set_as_first_sibling() { set_sibling_index(0); }
  /// Whether this transform is `other` or below it.
  bool is_child_of(const Transform& other) const;
  /// Slash-separated names from the root to this transform.
  std::string path() const;

  /// Changes whenever the world pose of this transform may have changed (own or ancestor's move).
  std::uint64_t change_stamp() const { return stamp_; }

  /// What the world pose is made of at one moment: the local poses of the transform and of its
  /// parent, and the grandparent's world pose. Cheaper to keep than the world pose (copies only:
  /// no product of matrices, not even the parent's matrix), for whoever needs the pose of that
  /// moment only now and then (the physics world, for the velocity of a kinematic body Bullet
  /// does not hold).
  struct PoseInputs {
    /// A local pose.
    struct Local {
      Vec3 position{0};
      Quat rotation{1, 0, 0, 0};
      Vec3 scale{1};
    };
    Local own;
    Local parent;                // when there is a parent
    Mat4 grandparent_matrix{1};  // when there is a grandparent
    Quat grandparent_rotation{1, 0, 0, 0};
    int ancestors = 0;  // 0 (a root), 1 (a parent only) or 2 (a parent and more above it)
    /// The world position and rotation they make: to the bit what `position()` and `rotation()`
    /// gave at that moment.
    void world_pose(Vec3& position, Quat& rotation) const;
  };
  /// The inputs of the world pose as it is now.
  PoseInputs pose_inputs() const {
    PoseInputs in;
    pose_inputs(in);
    return in;
  }
  /// The same, written into `in` (no copy of the whole on the way).
  void pose_inputs(PoseInputs& in) const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class TransformWatch;
  void mark_dirty();
  /// Tells every watch of this transform that something changed.
  void notify_watches();
  /// Works the world position and rotation out again (while dirty_): from the local pose alone
  /// at the root, else from the parent's world matrix (no product of matrices for this one).
  void update_world() const;
  /// Works the world matrix out again (while matrix_dirty_), only when something reads it:
  /// `local_to_world`, points, the inverse, a child's pose.
  void update_matrix() const;
  /// The inverse of local_to_world, worked out once per change of the world pose (a child placed
  /// by world position every step, as a racer by the physics, asked for it each time).
  const Mat4& world_to_local() const;
  std::vector<Transform*>& sibling_list() const;

  Vec3 local_position_{0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t stamp_ = 1;
  TransformWatch* watches_ = nullptr;

  // dirty_: the world position and rotation are stale, and so is everything below (a clean
  // transform has clean ancestors); matrix_dirty_: the world matrix is (set with dirty_, cleared
  // on its own).
  mutable bool dirty_ = true;
  mutable bool matrix_dirty_ = true;
  mutable Mat4 world_matrix_{1};
  mutable Mat4 world_inverse_{1};
  mutable bool inverse_dirty_ = true;
  mutable Quat world_rotation_{1, 0, 0, 0};
  mutable Vec3 world_position_{0};
};

}  // namespace engine
