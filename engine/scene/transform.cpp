/*
 * Keeps each transform's local pose as the source of truth and derives the world pose from it
 * lazily. Setters write local values and call mark_dirty, which stamps the transform, tells its
 * watches and flags the subtree; a later read goes up the parent chain through update_world and
 * update_matrix and caches the result. Position and rotation are cached apart from the matrix, so
 * a leaf that is asked just for its pose builds no matrix of its own. World setters convert
 * through the parent's inverse or rotation first. Reparenting and sibling order edit the parent's
 * child list, or the scene's root list for an object without a parent.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
// One counter serves all transforms. The first value handed out is 2, so it already differs from
// the 1 a new transform starts with.
std::uint64_t next_stamp() {
  static std::uint64_t counter = 1;
  return ++counter;
}
// Scales first, then rotates, then translates: with scale x 2, no rotation and p (5, 0, 0), the
// local point (1, 0, 0) lands at (7, 0, 0).
Mat4 local_matrix(Vec3 p, Quat r, Vec3 s) {
  Mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vec4(p, 1);
  return m;
}
/// The world position and rotation of a local pose under a parent's world pose: the one place
/// they are worked out, so a pose made again later from kept inputs is the same to the bit. The
/// position is the last column of the product of the parent's matrix and the local one, summed
/// in the order that product sums it (the local matrix's last column is (p, 1)), so it equals
/// that column of the world matrix whenever the matrix is made.
void compose(const Mat4& parent_matrix, Quat parent_rotation, Vec3 p, Quat r, Vec3& position,
             Quat& rotation) {
  const Vec4 column = parent_matrix[0] * p.x + parent_matrix[1] * p.y + parent_matrix[2] * p.z +
                      parent_matrix[3] * 1.0f;
  position = Vec3(column);
  // Normalized so that rounding does not build up down a deep chain. The parent's scale reaches
  // the position through its matrix but never the rotation.
  rotation = glm::normalize(parent_rotation * r);
}
}  // namespace

Transform& Component::transform() const {
  return owner_->transform();
}
Scene& Component::scene() const {
  return owner_->scene();
}

// Detaches the watches without calling transform_changed; they find out by watched() returning
// null, and their own unwatch later does nothing.
Transform::~Transform() {
  for (TransformWatch* w = watches_; w;) {
    TransformWatch* next = w->next_;
    w->watched_ = nullptr;
    w->next_ = nullptr;
    w = next;
  }
}

void TransformWatch::watch(Transform& t) {
  // A watch has a single next_ link, so it must leave its old list before it joins another.
  unwatch();
  watched_ = &t;
  next_ = t.watches_;
  t.watches_ = this;
}

void TransformWatch::unwatch() {
  if (!watched_) return;
  // Walks the links rather than the nodes, so removing the head needs no special case.
  for (TransformWatch** link = &watched_->watches_; *link; link = &(*link)->next_)
    if (*link == this) {
      *link = next_;
      break;
    }
  watched_ = nullptr;
  next_ = nullptr;
}

void Transform::notify_watches() {
  for (TransformWatch* w = watches_; w;) {
    // Read before the call, because a watch that unwatches itself in transform_changed clears its
    // next_.
    TransformWatch* next = w->next_;
    w->transform_changed();
    w = next;
  }
}

void Transform::mark_dirty() {
  // A clean transform has clean ancestors, so a dirty one already has dirty descendants (whose
  // stamps and watches were told when they turned dirty, and who are read before they are clean).
  stamp_ = next_stamp();
  // Runs even when already dirty, so two moves with no read between them give two stamps and two
  // calls. On a clean transform the flags are not set yet, so a pose read inside the callback
  // would be the old cached one.
  notify_watches();
  if (dirty_) return;
  dirty_ = true;
  matrix_dirty_ = true;
  for (Transform* c : children_) c->mark_dirty();
}

void Transform::update_world() const {
  if (!dirty_) return;
  if (parent_) {
    // A clean matrix implies a clean pose, since mark_dirty sets both flags and update_matrix
    // refreshes the pose first. Testing matrix_dirty_ therefore also covers the parent's rotation
    // used below.
    if (parent_->matrix_dirty_) parent_->update_matrix();
    compose(parent_->world_matrix_, parent_->world_rotation_, local_position_, local_rotation_,
            world_position_, world_rotation_);
  } else {
    world_position_ = local_position_;
    world_rotation_ = local_rotation_;
  }
  dirty_ = false;
}

void Transform::update_matrix() const {
  if (!matrix_dirty_) return;
  if (dirty_) update_world();  // and the parent's matrix with it
  const Mat4 local = local_matrix(local_position_, local_rotation_, local_scale_);
  world_matrix_ = parent_ ? parent_->world_matrix_ * local : local;
  matrix_dirty_ = false;
  // The inverse is left for world_to_local to make, so a matrix nobody inverts costs no inversion.
  inverse_dirty_ = true;
}

// Fields beyond the ancestor count keep whatever a reused `in` held before; world_pose looks at
// `ancestors` and does not read them.
void Transform::pose_inputs(PoseInputs& in) const {
  in.own = {local_position_, local_rotation_, local_scale_};
  in.ancestors = 0;
  if (!parent_) return;
  in.parent = {parent_->local_position_, parent_->local_rotation_, parent_->local_scale_};
  in.ancestors = 1;
  const Transform* grandparent = parent_->parent_;
  if (!grandparent) return;
  if (grandparent->matrix_dirty_) grandparent->update_matrix();
  in.grandparent_matrix = grandparent->world_matrix_;
  in.grandparent_rotation = grandparent->world_rotation_;
  in.ancestors = 2;
}

void Transform::PoseInputs::world_pose(Vec3& position, Quat& rotation) const {
  if (ancestors == 0) {
    position = own.position;
    rotation = own.rotation;
    return;
  }
  // The parent's world matrix and rotation, as update_matrix and update_world make them.
  const Mat4 parent_local = local_matrix(parent.position, parent.rotation, parent.scale);
  Mat4 parent_matrix = parent_local;
  Quat parent_rotation = parent.rotation;
  if (ancestors == 2) {
    parent_matrix = grandparent_matrix * parent_local;
    Vec3 unused;
    // Only the rotation is wanted here: the parent's position is already the last column of
    // parent_matrix.
    compose(grandparent_matrix, grandparent_rotation, parent.position, parent.rotation, unused,
            parent_rotation);
  }
  compose(parent_matrix, parent_rotation, own.position, own.rotation, position, rotation);
}

const Mat4& Transform::world_to_local() const {
  // Must come before the test below, as update_matrix is what raises inverse_dirty_ after a move.
  update_matrix();
  if (inverse_dirty_) {
    world_inverse_ = glm::inverse(world_matrix_);
    inverse_dirty_ = false;
  }
  return world_inverse_;
}

const Mat4& Transform::local_to_world() const {
  update_matrix();
  return world_matrix_;
}

void Transform::set_position(Vec3 p) {
  local_position_ = parent_ ? Vec3(parent_->world_to_local() * Vec4(p, 1)) : p;
  mark_dirty();
}

void Transform::set_rotation(Quat q) {
  local_rotation_ =
      parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
  mark_dirty();
}

void Transform::set_position_and_rotation(Vec3 p, Quat q) {
  // What set_rotation then set_position make (neither reads this transform's own pose), told
  // once.
  if (parent_) {
    local_rotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    local_position_ = Vec3(parent_->world_to_local() * Vec4(p, 1));
  } else {
    local_rotation_ = glm::normalize(q);
    local_position_ = p;
  }
  mark_dirty();
}

// Multiplies component by component and ignores the rotations in between: local scale 3 under a
// parent of 2 gives 6.
Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->local_scale_;
  return s;
}

void Transform::set_local_position(Vec3 p) {
  local_position_ = p;
  mark_dirty();
}

void Transform::set_local_rotation(Quat q) {
  local_rotation_ = glm::normalize(q);
  mark_dirty();
}

void Transform::set_local_scale(Vec3 s) {
  local_scale_ = s;
  mark_dirty();
}

void Transform::rotate(Vec3 euler_degrees, Space space) {
  const Quat r = euler(euler_degrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::SELF)
    set_local_rotation(local_rotation_ * r);
  else
    set_rotation(r * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
  if (space == Space::SELF)
    set_local_rotation(local_rotation_ * angle_axis(degrees, axis));
  else
    set_rotation(angle_axis(degrees, axis) * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
  // A SELF delta is rotated but not scaled, so its length stays in world units even under a scaled
  // parent.
  set_position(position() + (space == Space::SELF ? transform_direction(delta) : delta));
}

void Transform::look_at(Vec3 world_point, Vec3 world_up) {
  const Vec3 d = world_point - position();
  // A target practically at the object's own position gives no direction, so the rotation is left
  // alone.
  if (length(d) > kNormalizeEpsilon) set_rotation(look_rotation(d, world_up));
}

Vec3 Transform::transform_point(Vec3 p) const {
  return Vec3(local_to_world() * Vec4(p, 1));
}

Vec3 Transform::inverse_transform_point(Vec3 p) const {
  return Vec3(world_to_local() * Vec4(p, 1));
}

std::vector<Transform*>& Transform::sibling_list() const {
  return parent_ ? parent_->children_ : game_object().scene().roots_;
}

void Transform::set_parent(Transform* parent, bool world_position_stays) {
  // Setting the same parent again changes nothing, not even the sibling order.
  if (parent == parent_) return;
  // is_child_of counts the transform itself, so parenting it to itself is refused here too.
  if (parent && parent->is_child_of(*this)) {
    log().error("Cannot move '" + game_object().name() + "' under its own descendant '" +
                parent->game_object().name() + "'");
    return;
  }
  GameObject& go = game_object();
  const bool was_active = go.active_in_hierarchy();
  // The world pose and scale are read while the old parent is still linked; after the relink they
  // would be derived from the new one.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossy_scale();

  auto& old_list = sibling_list();
  old_list.erase(std::find(old_list.begin(), old_list.end(), this));
  parent_ = parent;
  // sibling_list follows parent_, so this call returns the new list where the one above returned
  // the old.
  sibling_list().push_back(this);
  go.refresh_active_in_hierarchy();

  if (world_position_stays) {
    const Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3(1);
    // Divides the new parent's scale out: world scale 6 under a parent of 2 becomes local 3. An
    // axis where the parent's scale is 0 keeps the world value instead of dividing by zero.
    local_scale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                        ps.z != 0 ? ws.z / ps.z : ws.z);
    mark_dirty();
    set_rotation(wr);
    set_position(wp);
  } else {
    mark_dirty();
  }
  // The two states differ here, so !was_active is the new one. It comes last, when list and pose
  // are already settled.
  if (go.loaded() && was_active != go.active_in_hierarchy())
    go.scene().activation_changed(go, !was_active);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::find_child(std::string_view name) const {
  for (Transform* c : children_)
    if (c->game_object().name() == name) return c;
  return nullptr;
}

Transform* Transform::find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // Empty parts are skipped, so "/A//B/" resolves like "A/B" and an empty path gives this
    // transform. There is no backtracking: if the first child called A has no B, a second A is not
    // tried.
    if (!part.empty()) {
      t = t->find_child(part);
      if (!t) return nullptr;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(t);
}

int Transform::sibling_index() const {
  const auto& list = sibling_list();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::set_sibling_index(int index) {
  auto& list = sibling_list();
  list.erase(std::find(list.begin(), list.end(), this));
  // The index counts positions after the removal. With four siblings the list now holds three, so
  // 9 becomes 3 (the end) and -1 becomes 0.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::set_as_last_sibling() {
  // The size still counts this transform, so it is one past the last valid index and relies on the
  // clamp.
  set_sibling_index(static_cast<int>(sibling_list().size()));
}

bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

std::string Transform::path() const {
  std::string p = game_object().name();
  // Walks upwards and puts each name in front, so C below B below A gives "A/B/C".
  for (const Transform* t = parent_; t; t = t->parent_) p.insert(0, t->game_object().name() + "/");
  return p;
}

}  // namespace engine
