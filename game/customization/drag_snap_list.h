#pragma once
// What the swipe list and the carousel share: one drag-and-snap machine. A drag moves the list
// with the finger; on release the list picks a whole position (one step further for a flick)
// and eases there, a share of the remaining distance each frame, landing within a small
// distance of it.

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

namespace game {

/// The base of a list moved by one finger: the IDLE / DRAG / SNAP machine, the ease and the
/// flick rule. A list lays its elements out from its own scroll position in `slideToTarget`.
class DragSnapList : public engine::Behaviour,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
 public:
  /// What the list is doing.
  enum class DragSTate { IDLE = 0, DRAG = 1, SNAP = 2 };

  /// Eases towards the chosen position while snapping.
  void update() override;
  /// Does nothing; taking the press keeps it from reaching what is behind the list.
  void on_pointer_down(const engine::PointerEventData& event) override;
  /// Does nothing.
  void on_pointer_up(const engine::PointerEventData& event) override;

  /// What the list is doing now.
  DragSTate get_state() const { return state; }
  /// The latest drag step (in the list's own units).
  float get_dragDelta() const { return dragDelta; }

 protected:
  /// How an ease step went.
  enum class Ease {
    AT_TARGET,  ///< it was already within the landing distance (and now stands on the target)
    ARRIVED,    ///< this step brought it there
    MOVING,     ///< still on its way
  };
  /// One step of the ease: `pos` closes `dt × speed` of its distance to `target` and lands on
  /// it once within `epsilon`.
  static Ease ease(float& pos, float target, float dt, float speed, float epsilon);
  /// The whole position to settle on: where the drag ended (`current`), or for a flick (quick,
  /// or `fast`, while still at the position the drag began from) one step against the last
  /// movement's sign.
  static int settle(int current, int began, bool quick, bool fast, float last_delta);
  /// The list's elements: the children that have a layout rectangle, in name order.
  std::vector<engine::Ref<engine::RectTransform>> pages();

  /// One step of the snap; true once the target is reached.
  virtual bool slideToTarget() = 0;

  DragSTate state = DragSTate::IDLE;
  float dragDelta = 0;
  float dragBeganTime = 0;
};

}  // namespace game
