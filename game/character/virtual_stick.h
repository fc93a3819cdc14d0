#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

namespace game {

/// The on-screen stick: turns the touches on its area into a direction and a deflection, and tells
/// a tap, a quick swipe and a held stick drag apart.
///
/// It sits on the touch area (which needs a raycast-target graphic, e.g. a transparent image). The
/// knob follows the finger (screen pixels are world units on an overlay canvas); directions and
/// distances are measured between the drawn centres of the knob and the base, in the units of the
/// base's parent, so any pivots and anchors (or a knob laid out inside the base) steer the same.
class VirtualStick : public engine::Behaviour,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
 public:
  /// The stick's base (the ring).
  engine::Ref<engine::RectTransform> base_transform;
  /// The stick's knob.
  engine::Ref<engine::RectTransform> tip_transform;
  /// Largest distance between knob and base, in anchored-position units.
  float max_distance = 100;
  /// Longest press, in seconds, that still counts as a tap.
  float tap_tolerance = 0.5f;
  /// Longest drag, in seconds, that still counts as a swipe; a longer drag is a stick drag.
  float swipe_tolerance = 0.25f;
  /// At full deflection: true drags the base along behind the finger, false holds the knob on the
  /// rim.
  bool dynamic = false;
  /// True: hidden while untouched and shown where the finger lands; false: always shown in place.
  bool hide_on_release = false;
  /// Current direction, unit length (screen right = +x, up = +y), or zero.
  engine::Vec2 axis{0, 0};
  /// Current deflection, from 0 to 1.
  float velocity = 0;

  /// Whether the last touch was a tap (until the next press, drag or reset).
  bool is_tap() const { return _is_tap; }
  /// Whether a drag has lasted longer than the swipe tolerance (until it ends).
  bool is_stick() const { return _is_stick; }
  /// Whether the last release that was not a tap ended a quick flick.
  bool is_swipe() const { return _is_swipe; }

  /// Clears the classifications, the direction and the deflection (timers and visuals stay).
  void reset();
  /// Switches touch handling on or off; switching off also zeroes the direction and deflection.
  void set_active(bool is_active);

  /// Holds the stick towards `direction` without a finger (keys, a gamepad): `axis` is its
  /// direction, `velocity` its length up to 1, and the knob is drawn there inside the ring. Does
  /// nothing while the stick is off or for a zero direction. A finger that lands takes over.
  void hold(engine::Vec2 direction);
  /// Ends a hold: direction and deflection zero, the knob back on the centre. Does nothing when
  /// the stick is not held (a finger's drag is left alone).
  void let_go();
  /// Whether a hold is on (since `hold`, until `let_go` or a finger's press).
  bool is_held() const { return holding_; }
  /// Whether a finger is down on the stick.
  bool is_touched() const { return touched_; }

  /// Starts active; with `hide_on_release`, hidden until touched.
  void awake() override;
  /// Runs the tap and swipe timers of the current touch.
  void update() override;
  /// Hidden with the controls: a finger that was on it no longer counts as down.
  void on_disable() override;
  /// A finger lands: shows the stick (at the finger with `hide_on_release`) and starts a tap.
  void on_pointer_down(const engine::PointerEventData& event) override;
  /// The finger lifts: classifies the touch as a tap or a swipe, recentres or hides the stick and
  /// zeroes the direction and deflection.
  void on_pointer_up(const engine::PointerEventData& event) override;
  /// A drag begins: the touch is no tap, the swipe timer starts.
  void on_begin_drag(const engine::PointerEventData& event) override;
  /// Moves the knob with the finger (held on the rim or dragging the base along) and sets `axis`
  /// and `velocity`.
  void on_drag(const engine::PointerEventData& event) override;
  /// The drag ends; the stick drag is over.
  void on_end_drag(const engine::PointerEventData& event) override;

 private:
  /// Shows the base and the knob when `show` and the stick is active, hides them otherwise.
  void show_stick(bool show);
  /// The frame positions are measured in: the base's parent (null: the world).
  const engine::Transform* layout_frame() const;

  bool _is_swipe = false;
  bool _is_stick = false;
  bool _is_tap = false;
  int tap_state = 0;
  bool is_active = false;
  float distance = 0;
  float tap_timer = 0;
  float swipe_timer = 0;
  bool is_drag = false;
  bool holding_ = false;
  bool touched_ = false;
};

}  // namespace game
