#include "game/character/virtual_stick.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace game {

namespace {

using engine::RectTransform;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

/// A finger's screen point as a world position: overlay canvases use screen pixels as world units.
Vec3 screen_to_world(Vec2 p) {
  return {p.x, p.y, 0};
}

// Positions are compared by the rectangles' drawn centres, never by their pivots: the ring and the
// knob may be laid out with any pivot and anchors (a lower-left pivot, a knob inside the ring), and
// the finger, the knob and the ring still line up as they are drawn.

/// The drawn centre of a rectangle, in world units.
Vec3 world_centre(const RectTransform& rt) {
  const auto corners = rt.world_corners();
  return (corners[0] + corners[2]) * 0.5f;  // bottom-left and top-right
}

/// The drawn centre of a rectangle in `frame`'s own units (world units without a frame).
Vec2 centre_in(const RectTransform& rt, const Transform* frame) {
  const Vec3 w = world_centre(rt);
  const Vec3 local = frame ? frame->inverse_transform_point(w) : w;
  return {local.x, local.y};
}

/// Moves a rectangle so that its drawn centre lands on the world point `target`.
void put_centre_at(RectTransform& rt, Vec3 target) {
  Transform& t = rt.transform();
  t.set_position(t.position() + (target - world_centre(rt)));
}

/// Moves a rectangle so that its drawn centre lands on `centre`, in `frame`'s own units.
void put_centre_in(RectTransform& rt, const Transform* frame, Vec2 centre) {
  const Vec3 now = world_centre(rt);
  Vec3 local = frame ? frame->inverse_transform_point(now) : now;
  local.x = centre.x;
  local.y = centre.y;
  put_centre_at(rt, frame ? frame->transform_point(local) : local);
}

}  // namespace

void VirtualStick::awake() {
  is_active = true;
  if (hide_on_release) show_stick(false);
}

void VirtualStick::update() {
  // The tap timer runs while a tap is still possible. The swipe timer waits for the first drag
  // event, not the drag's beginning, and keeps its value after release.
  const float dt = time().delta_time();
  if (tap_state == 1) tap_timer += dt;
  if (is_drag) {
    swipe_timer += dt;
    if (swipe_timer > swipe_tolerance) _is_stick = true;
  }
}

void VirtualStick::on_disable() {
  touched_ = false;
}

void VirtualStick::reset() {
  _is_tap = false;
  _is_swipe = false;
  _is_stick = false;
  is_drag = false;
  axis = engine::Vec2(0);
  velocity = 0;
}

void VirtualStick::set_active(bool active) {
  if (!active) {
    axis = engine::Vec2(0);
    velocity = 0;
  }
  is_active = active;
}

const engine::Transform* VirtualStick::layout_frame() const {
  return base_transform->transform().parent();
}

void VirtualStick::hold(engine::Vec2 direction) {
  const float length = engine::length(direction);
  if (!is_active || !(length > 0)) return;
  holding_ = true;
  axis = direction / length;
  velocity = std::min(length, 1.0f);
  distance = velocity * max_distance;
  const Transform* frame = layout_frame();
  put_centre_in(*tip_transform, frame, centre_in(*base_transform, frame) + axis * distance);
  show_stick(true);
}

void VirtualStick::let_go() {
  if (!holding_) return;
  holding_ = false;
  axis = engine::Vec2(0);
  velocity = 0;
  distance = 0;
  // The knob goes home also while the stick is off, so it is not shown deflected when it is back.
  put_centre_at(*tip_transform, world_centre(*base_transform));
  if (hide_on_release) show_stick(false);
}

void VirtualStick::show_stick(bool show) {
  const bool visible = show && is_active;
  base_transform->game_object().set_active(visible);
  tip_transform->game_object().set_active(visible);
}

void VirtualStick::on_pointer_down(const engine::PointerEventData& event) {
  _is_stick = false;
  _is_tap = false;
  is_drag = false;
  touched_ = true;
  if (!is_active) return;
  tap_timer = 0;
  tap_state = 1;
  if (holding_) {
    // A finger takes over from the keys: it steers from the centre, as its own press does.
    holding_ = false;
    axis = engine::Vec2(0);
    velocity = 0;
  }
  if (hide_on_release) {
    put_centre_at(*base_transform, screen_to_world(event.position));
    put_centre_at(*tip_transform, screen_to_world(event.position));
  } else {
    put_centre_at(*tip_transform, world_centre(*base_transform));
  }
  show_stick(true);
}

void VirtualStick::on_begin_drag(const engine::PointerEventData& /*event*/) {
  _is_tap = false;
  tap_state = 0;
  if (is_active) swipe_timer = 0;
}

void VirtualStick::on_drag(const engine::PointerEventData& event) {
  _is_tap = false;
  tap_state = 0;
  if (!is_active) return;
  is_drag = true;
  put_centre_at(*tip_transform, screen_to_world(event.position));
  // Measured in the ring's layout units, the units of `max_distance`.
  const Transform* frame = layout_frame();
  const Vec2 tip = centre_in(*tip_transform, frame);
  const Vec2 base = centre_in(*base_transform, frame);
  const Vec2 dir = engine::normalized(tip - base);
  distance = engine::distance(tip, base);
  if (distance >= max_distance) {
    distance = max_distance;
    if (dynamic) put_centre_in(*base_transform, frame, tip - dir * max_distance);
    // A knob laid out inside the ring moved with it: it goes back under the finger.
    put_centre_in(*tip_transform, frame, centre_in(*base_transform, frame) + dir * max_distance);
  }
  axis = dir;
  velocity = distance / max_distance;
}

void VirtualStick::on_end_drag(const engine::PointerEventData& /*event*/) {
  is_drag = false;
  _is_stick = false;
}

void VirtualStick::on_pointer_up(const engine::PointerEventData& /*event*/) {
  touched_ = false;
  is_drag = false;
  _is_stick = false;
  if (!is_active) return;
  if (hide_on_release)
    show_stick(false);
  else
    put_centre_at(*tip_transform, world_centre(*base_transform));

  if (tap_state == 1) {
    if (tap_timer <= tap_tolerance && velocity <= 1) _is_tap = true;
  } else {
    tap_state = 0;
    _is_tap = false;
  }
  // A tap keeps the swipe of an earlier touch: readers see the last real gesture.
  if (!_is_tap) _is_swipe = swipe_timer <= swipe_tolerance && velocity >= 0.8f;
  axis = engine::Vec2(0);
  velocity = 0;
}

}  // namespace game
