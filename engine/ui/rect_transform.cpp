/*
 * Works out sizes and reference points on demand from anchors, pivots and size deltas, walking up
 * the parents, while the position itself lives in the transform. An anchored position is measured
 * from a point that shifts with the parent's size and pivot, so changes to anchors, pivot or size
 * delta run inside edit, which records the affected anchored positions first and writes them back
 * afterwards. Setters that also move the element write its new anchored position after edit, which
 * would otherwise put back the old one.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"

namespace engine {

RectTransform& RectTransform::create(Scene& scene, std::string name, Transform* parent) {
  GameObject& go = scene.create_object(std::move(name), parent);
  // Without a layer named "UI" the object keeps the layer it was created with.
  if (const int ui = layers().name_to_layer("UI"); ui >= 0) go.set_layer(ui);
  return go.add_component<RectTransform>();
}

RectTransform& RectTransform::create_child(std::string name) {
  return create(scene(), std::move(name), &transform());
}

RectTransform* RectTransform::parent_rect() const {
  // Looks at the direct parent only: a plain transform in between cuts the element off from
  // rectangles further up.
  Transform* p = transform().parent();
  return p ? p->game_object().get_component<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const {
  Canvas* outer = nullptr;
  // Walks to the root without stopping at the first canvas, so the last one found is the
  // outermost.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->game_object().get_component<Canvas>()) outer = c;
  return outer;
}

Vec2 RectTransform::parent_size() const {
  const RectTransform* p = parent_rect();
  return p ? p->size() : Vec2(0);
}

Vec2 RectTransform::size() const {
  // With a parent 200 wide, anchors at 0.25 and 0.75 and a size delta of -20, the width is 200 *
  // 0.5 - 20 = 80. Without a parent rectangle the size is the size delta.
  return parent_size() * (anchor_max_ - anchor_min_) + size_delta_;
}

Rect RectTransform::rect() const {
  const Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::anchor_reference() const {
  const RectTransform* p = parent_rect();
  if (!p) return Vec2(0);
  const Rect pr = p->rect();
  const Vec2 origin{pr.x, pr.y};
  const Vec2 psize{pr.width, pr.height};
  const Vec2 amin = origin + psize * anchor_min_;
  const Vec2 amax = origin + psize * anchor_max_;
  // The pivot picks the point within the anchor box. In a parent 200 wide with a centred pivot,
  // anchors 0.25 and 0.75 span -50 to 50, so a pivot of 0 gives -50 and a pivot of 1 gives 50.
  return amin + (amax - amin) * pivot_;
}

Vec2 RectTransform::anchored_position() const {
  return Vec2(transform().local_position()) - anchor_reference();
}

void RectTransform::write_anchored(Vec2 v) {
  const Vec3 lp = transform().local_position();
  const Vec2 target = anchor_reference() + v;
  // Keeps z, and leaves the transform alone when the element is already in place.
  if (lp.x != target.x || lp.y != target.y)
    transform().set_local_position({target.x, target.y, lp.z});
}

void RectTransform::set_anchored_position(Vec2 v) {
  write_anchored(v);
}

void RectTransform::collect_dependents(std::vector<std::pair<RectTransform*, Vec2>>& keep) const {
  for (Transform* c : transform().children())
    if (RectTransform* rt = c->game_object().get_component<RectTransform>()) {
      keep.emplace_back(rt, rt->anchored_position());
      // A stretched child's size follows ours, so its own children's references move too.
      if (rt->anchor_min_ != rt->anchor_max_) rt->collect_dependents(keep);
    }
}

template <typename F>
void RectTransform::edit(F&& change) {
  // Must be filled before the change, as anchored positions are computed from the current anchors,
  // sizes and pivots. The order of writing back is free, because references depend on those values
  // and not on positions.
  std::vector<std::pair<RectTransform*, Vec2>> keep;
  keep.emplace_back(this, anchored_position());
  collect_dependents(keep);
  change();
  for (auto& [rt, a] : keep) rt->write_anchored(a);
}

void RectTransform::set_anchor_min(Vec2 v) {
  edit([&] { anchor_min_ = v; });
}

void RectTransform::set_anchor_max(Vec2 v) {
  edit([&] { anchor_max_ = v; });
}

void RectTransform::set_anchors(Vec2 min, Vec2 max) {
  edit([&] {
    anchor_min_ = min;
    anchor_max_ = max;
  });
}

void RectTransform::set_pivot(Vec2 v) {
  edit([&] { pivot_ = v; });
}

void RectTransform::set_size_delta(Vec2 v) {
  edit([&] { size_delta_ = v; });
}

Vec2 RectTransform::offset_min() const {
  return anchored_position() - size_delta_ * pivot_;
}

Vec2 RectTransform::offset_max() const {
  return anchored_position() + size_delta_ * (Vec2(1) - pivot_);
}

void RectTransform::set_offset_min(Vec2 v) {
  // With pivot 0.5, size delta 100 and anchored position 0, the offsets are -50 and 50. Setting
  // the lower one to -30 gives a shift of 20, an anchored position of 10 and a size delta of 80,
  // so the upper one is still 10 + 40 = 50.
  const Vec2 shift = v - offset_min();
  const Vec2 anchored = anchored_position() + shift * (Vec2(1) - pivot_);
  edit([&] { size_delta_ -= shift; });
  write_anchored(anchored);
}

void RectTransform::set_offset_max(Vec2 v) {
  const Vec2 shift = v - offset_max();
  // Read before edit, since the shift and the new position both build on the old size delta.
  const Vec2 anchored = anchored_position() + shift * pivot_;
  edit([&] { size_delta_ += shift; });
  write_anchored(anchored);
}

void RectTransform::fit_canvas(Vec2 size) {
  // Repeated calls with an unchanged size end here and skip the walk over the children.
  if (size_delta_ == size && anchor_min_ == Vec2(0) && anchor_max_ == Vec2(0) &&
      pivot_ == Vec2(0.5f))
    return;
  edit([&] {
    anchor_min_ = Vec2(0);
    anchor_max_ = Vec2(0);
    pivot_ = Vec2(0.5f);
    size_delta_ = size;
  });
}

void RectTransform::stretch_to_parent() {
  edit([&] {
    anchor_min_ = Vec2(0);
    anchor_max_ = Vec2(1);
    size_delta_ = Vec2(0);
  });
  write_anchored(Vec2(0));
}

void RectTransform::set_size_with_current_anchors(Axis axis, float size) {
  const int i = axis == Axis::HORIZONTAL ? 0 : 1;
  Vec2 sd = size_delta_;
  // Solves the formula in size() for the delta: to be 120 long over an anchor box of 100, the
  // delta is 20. The other axis keeps its delta.
  sd[i] = size - parent_size()[i] * (anchor_max_[i] - anchor_min_[i]);
  set_size_delta(sd);
}

void RectTransform::set_size(Vec2 s) {
  set_size_delta(s - parent_size() * (anchor_max_ - anchor_min_));
}

std::array<Vec3, 4> RectTransform::world_corners() const {
  const Rect r = rect();
  const Transform& t = transform();
  return {t.transform_point({r.x, r.y, 0}), t.transform_point({r.x, r.y_max(), 0}),
          t.transform_point({r.x_max(), r.y_max(), 0}), t.transform_point({r.x_max(), r.y, 0})};
}

Rect RectTransform::screen_rect() const {
  const auto c = world_corners();
  // Takes the extremes of all four corners, because rotation or a negative scale can put any of
  // them outermost.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec3& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<Vec2> RectTransform::screen_to_local_point(Vec2 screen) const {
  // Solve the element's plane mapping restricted to screen x and y: an overlay canvas is seen
  // straight on, and this stays exact when a scale of zero on z makes the matrix singular.
  const Mat4& m = transform().local_to_world();
  const float det = m[0].x * m[1].y - m[1].x * m[0].y;
  if (std::abs(det) < 1e-12f) return std::nullopt;
  const Vec2 d = screen - Vec2(m[3].x, m[3].y);
  // Cramer's rule on the x and y axes. At scale 2 and origin (100, 50), screen point (120, 60)
  // gives d = (20, 10), det = 4 and the local point (10, 5).
  return Vec2{(d.x * m[1].y - m[1].x * d.y) / det, (m[0].x * d.y - d.x * m[0].y) / det};
}

bool RectTransform::contains_screen_point(Vec2 screen) const {
  const auto local = screen_to_local_point(screen);
  return local && rect().contains(*local);
}

}  // namespace engine
