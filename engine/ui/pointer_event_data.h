#pragma once
// What a pointer handler is told: where the pointer is, how it moved, where it went down, and
// which objects it pressed, drags and is over.

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace engine {

/// The state of one pointer at the event being delivered.
struct PointerEventData {
  /// Finger number from 0, or kMousePointerId.
  int pointer_id = 0;
  /// Screen pixels from the bottom-left corner, y up.
  Vec2 position{0};
  /// Movement since this pointer's previous event.
  Vec2 delta{0};
  /// Where the pointer went down.
  Vec2 press_position{0};
  /// Game time of the press.
  float press_time = 0;
  /// The object that took the press (the first pointer-down or click handler up from the hit).
  Ref<GameObject> pointer_press;
  /// The top-most raycast target under the pointer when it went down.
  Ref<GameObject> raw_pointer_press;
  /// The object that gets the click if the pointer goes up over it.
  Ref<GameObject> pointer_click;
  /// The object that gets the drag events (the first drag handler up from the hit).
  Ref<GameObject> pointer_drag;
  /// The object the pointer is over (the top-most raycast target), as enter/exit events saw it.
  Ref<GameObject> pointer_enter;
  /// The top-most raycast target under the pointer at this event.
  Ref<GameObject> pointer_current_raycast;
  /// Whether a drag has begun.
  bool dragging = false;
  /// Whether going up over `pointer_click` still clicks it.
  bool eligible_for_click = false;
};

}  // namespace engine
