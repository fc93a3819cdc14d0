/*
 * Turns pointer events into a direction, a deflection and a gesture class. A press arms the tap, a
 * drag event disarms it, and the release decides between tap and swipe from the timers that the
 * frame update advances. Handlers and update share tap_state, is_drag and the two timers, so a
 * change to one affects the others.
 */
#include "game/character/virtual_stick.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace game {

namespace {
/// A finger's screen point as a world position: overlay canvases use screen pixels as world units.
engine::Vec3 screen_to_world(engine::Vec2 p) {
  return {p.x, p.y, 0};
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

void VirtualStick::show_stick(bool show) {
  const bool visible = show && is_active;
  base_transform->game_object().set_active(visible);
  tip_transform->game_object().set_active(visible);
}

void VirtualStick::on_pointer_down(const engine::PointerEventData& event) {
  // Cleared even when the stick is inactive, so an old tap does not outlive a new press. The swipe
  // flag is left alone here.
  _is_stick = false;
  _is_tap = false;
  is_drag = false;
  if (!is_active) return;
  tap_timer = 0;
  tap_state = 1;
  if (hide_on_release) {
    base_transform->transform().set_position(screen_to_world(event.position));
    tip_transform->transform().set_position(screen_to_world(event.position));
  } else {
    tip_transform->transform().set_position(base_transform->transform().position());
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
  tip_transform->transform().set_position(screen_to_world(event.position));
  // The finger was written as a world position; reading it back as an anchored one puts it in the
  // units of max_distance.
  const engine::Vec2 tip = tip_transform->anchored_position();
  const engine::Vec2 base = base_transform->anchored_position();
  const engine::Vec2 dir = engine::normalized(tip - base);
  distance = engine::distance(tip, base);
  // With the base at 0, the finger at 150 and a limit of 100, dynamic moves the base to 50,
  // otherwise the knob returns to 100. Both give a velocity of 1.
  if (distance >= max_distance) {
    distance = max_distance;
    if (dynamic)
      base_transform->set_anchored_position(tip - dir * max_distance);
    else
      tip_transform->set_anchored_position(base + dir * max_distance);
  }
  axis = dir;
  velocity = distance / max_distance;
}

void VirtualStick::on_end_drag(const engine::PointerEventData& /*event*/) {
  is_drag = false;
  _is_stick = false;
}

void VirtualStick::on_pointer_up(const engine::PointerEventData& /*event*/) {
  is_drag = false;
  _is_stick = false;
  if (!is_active) return;
  if (hide_on_release)
    show_stick(false);
  else
    tip_transform->transform().set_position(base_transform->transform().position());

  if (tap_state == 1) {
    if (tap_timer <= tap_tolerance && velocity <= 1) _is_tap = true;
  } else {
    tap_state = 0;
    _is_tap = false;
  }
  // A tap keeps the swipe of an earlier touch: readers see the last real gesture.
  if (!_is_tap) _is_swipe = swipe_timer <= swipe_tolerance && velocity >= 0.8f;
  // Zeroed last because the swipe test above needs the final deflection: 0.2 s at 85 of 100 units
  // is a swipe by default, at 70 it is not.
  axis = engine::Vec2(0);
  velocity = 0;
}

}  // namespace game
