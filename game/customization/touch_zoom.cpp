/*
 * Two pointers are tracked in a pair of slots, and their latest positions set the image's scale. A
 * press claims a free slot, a drag refreshes that slot's position and rescales once both are
 * taken, and pointer-up or drag end frees it. Whichever of those two comes second finds no
 * matching id and changes nothing.
 */
#include "game/customization/touch_zoom.h"

#include "engine/scene/transform.h"

namespace game {

namespace {
/// Scale per screen pixel between the fingers: the zoom is absolute, not relative to the pinch's
/// start.
constexpr float kScalePerPixel = 0.01f;
constexpr float kMinScale = 0.5f;
constexpr float kMaxScale = 2;
}  // namespace

void TouchZoom::on_pointer_down(const engine::PointerEventData& event) {
  if (p1 == -1) {
    p1 = event.pointer_id;
    pos1 = event.position;
  } else if (p2 == -1) {
    p2 = event.pointer_id;
    pos2 = event.position;
  }
}

void TouchZoom::on_pointer_up(const engine::PointerEventData& event) {
  release(event.pointer_id);
}

void TouchZoom::on_begin_drag(const engine::PointerEventData& /*event*/) {}

void TouchZoom::on_drag(const engine::PointerEventData& event) {
  if (event.pointer_id == p1)
    pos1 = event.position;
  else if (event.pointer_id == p2)
    pos2 = event.position;
  if (p1 == -1 || p2 == -1 || !image) return;
  const float s = engine::distance(pos1, pos2) * kScalePerPixel;
  engine::Transform& t = image->transform();
  t.set_local_scale({s, s, 0});
  // The raw scale is written first, then clamped: 30 pixels give 0.3 and end at 0.5, 250 pixels
  // give 2.5 and end at 2.
  if (t.local_scale().x < kMinScale)
    t.set_local_scale({kMinScale, kMinScale, 0});
  else if (t.local_scale().x > kMaxScale)
    t.set_local_scale({kMaxScale, kMaxScale, 0});
}

void TouchZoom::on_end_drag(const engine::PointerEventData& event) {
  release(event.pointer_id);
}

void TouchZoom::release(int pointer_id) {
  if (pointer_id == p1)
    p1 = -1;
  else if (pointer_id == p2)
    p2 = -1;
}

}  // namespace game
