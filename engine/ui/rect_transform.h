#pragma once
// The layout rectangle of a UI element. It sits next to the object's transform and keeps the
// transform's local position in step: the pivot stands at the anchor reference point plus the
// anchored position, so writing a world position (a finger's screen point on an overlay canvas)
// and reading the anchored position back agree, as the touch controls expect. When the parent's
// rectangle changes (a new screen size, a resized panel), children keep their anchored positions.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;
class Scene;
class Transform;

/// Anchors, pivot, anchored position and size delta of a UI element, in the units of its
/// canvas (an overlay canvas's world units are screen pixels).
class RectTransform : public Component {
 public:
  /// Axis of `set_size_with_current_anchors`.
  enum class Axis { HORIZONTAL, VERTICAL };

  /// Creates an active object on the "UI" layer with a layout rectangle, under `parent`.
  static RectTransform& create(Scene& scene, std::string name, Transform* parent = nullptr);
  /// Creates a child element (last sibling: drawn on top of the others).
  RectTransform& create_child(std::string name);

  /// Lower-left anchor, as a fraction of the parent's rectangle.
  Vec2 anchor_min() const { return anchor_min_; }
  /// Upper-right anchor, as a fraction of the parent's rectangle.
  Vec2 anchor_max() const { return anchor_max_; }
  /// Moves the lower-left anchor; the anchored position and size delta stay.
  void set_anchor_min(Vec2 v);
  /// Moves the upper-right anchor; the anchored position and size delta stay.
  void set_anchor_max(Vec2 v);
  /// Moves both anchors.
  void set_anchors(Vec2 min, Vec2 max);
  /// The point the element is placed and scaled around, as a fraction of its own rectangle.
  Vec2 pivot() const { return pivot_; }
  /// Moves the pivot; the anchored position stays, so the rectangle moves.
  void set_pivot(Vec2 v);
  /// Position of the pivot relative to the anchor reference point.
  Vec2 anchored_position() const;
  /// Moves the element so that its pivot is `v` from the anchor reference point.
  void set_anchored_position(Vec2 v);
  /// Size minus the size of the anchor box (the size itself when both anchors coincide).
  Vec2 size_delta() const { return size_delta_; }
  /// Changes the size delta.
  void set_size_delta(Vec2 v);
  /// Lower-left corner of the rectangle relative to the lower-left anchor.
  Vec2 offset_min() const;
  /// Upper-right corner of the rectangle relative to the upper-right anchor.
  Vec2 offset_max() const;
  /// Moves the lower-left corner; the upper-right one stays.
  void set_offset_min(Vec2 v);
  /// Moves the upper-right corner; the lower-left one stays.
  void set_offset_max(Vec2 v);
  /// Fills the parent: anchors at its corners and zero offsets.
  void stretch_to_parent();

  /// The rectangle in the element's own frame, relative to its pivot.
  Rect rect() const;
  /// Width and height.
  Vec2 size() const;
  /// Width.
  float width() const { return size().x; }
  /// Height.
  float height() const { return size().y; }
  /// Makes one axis `size` long, keeping the anchors.
  void set_size_with_current_anchors(Axis axis, float size);
  /// Makes the element `size` large, keeping the anchors.
  void set_size(Vec2 size);

  /// World corners: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> world_corners() const;
  /// Screen-pixel bounds of the world corners (for an overlay canvas).
  Rect screen_rect() const;
  /// A screen point in the element's own frame (relative to its pivot), or none when the
  /// element is squashed flat.
  std::optional<Vec2> screen_to_local_point(Vec2 screen) const;
  /// Whether a screen point lies inside the rectangle (exactly, also when rotated or scaled).
  bool contains_screen_point(Vec2 screen) const;

  /// The parent's layout rectangle, or null.
  RectTransform* parent_rect() const;
  /// The outermost canvas above the element (or on it), or null.
  Canvas* canvas() const;

 private:
  friend class Canvas;
  Vec2 parent_size() const;
  /// The point, in the parent's frame, from which the anchored position is measured.
  Vec2 anchor_reference() const;
  /// Runs `change`, then puts back the anchored positions of this element and of every child
  /// whose anchor reference depends on it.
  template <typename F>
  void edit(F&& change);
  void collect_dependents(std::vector<std::pair<RectTransform*, Vec2>>& keep) const;
  void write_anchored(Vec2 v);
  /// Makes this the screen-sized rectangle of an outermost canvas (anchors at zero, pivot centred).
  void fit_canvas(Vec2 size);

  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 size_delta_{100, 100};
};

}  // namespace engine
