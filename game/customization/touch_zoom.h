#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

namespace game {

/// Scales one image with two fingers: the scale follows the distance between the two touching
/// fingers (100 screen pixels apart mean scale 1), limited to 0.5 to 2.
class TouchZoom : public engine::Behaviour,
                  public engine::PointerDownHandler,
                  public engine::PointerUpHandler,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler {
 public:
  /// The image to scale.
  engine::Ref<engine::RectTransform> image;

  /// A finger takes the first free slot; a third finger is ignored.
  void on_pointer_down(const engine::PointerEventData& event) override;
  /// Frees the finger's slot.
  void on_pointer_up(const engine::PointerEventData& event) override;
  /// Does nothing.
  void on_begin_drag(const engine::PointerEventData& event) override;
  /// Follows the finger and, with two fingers down, scales the image by their distance.
  void on_drag(const engine::PointerEventData& event) override;
  /// Frees the finger's slot.
  void on_end_drag(const engine::PointerEventData& event) override;

  /// Pointer id in the first finger slot (-1: free).
  int get_p1() const { return p1; }
  /// Pointer id in the second finger slot (-1: free).
  int get_p2() const { return p2; }

 private:
  /// Frees the slot of `pointer_id`.
  void release(int pointer_id);

  int p1 = -1;
  int p2 = -1;
  engine::Vec2 pos1{0};
  engine::Vec2 pos2{0};
};

}  // namespace game
