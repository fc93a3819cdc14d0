#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/customization/drag_snap_list.h"

namespace game {

/// A carousel: the child elements stand on an ellipse seen from the front, the front one at the
/// bottom centre, full size and white, the others smaller and tinted the further back they are. A
/// horizontal drag turns it; on release it eases to a whole position, one more step for a quick
/// flick. It has no end: turning past the last element brings the first one back.
class Touch3dList : public DragSnapList {
 public:
  /// One element on the ellipse.
  struct Element {
    /// The element's image, or none.
    engine::Ref<engine::Image> image;
    /// The element's layout rectangle.
    engine::Ref<engine::RectTransform> rect;
    /// 1 in front, 0 at the back.
    float fpos = 0;
    /// The element's place in name order.
    int index = 0;

    /// Places the element for turn position `offset`: `step` is 1 / count, `width` and `height`
    /// the ellipse's half axes; elements not in front are tinted `fadeColor`.
    void updatePosition(float offset, float step, float width, float height,
                        engine::Color fadeColor);
  };

  /// Tint of every element that is not in front.
  engine::Color fadeColor = engine::Color::white();

  /// Builds the carousel before the first tick.
  void start() override;
  /// Builds the carousel from the current children; runs once, from `start`.
  void init();
  /// One layout pass: places, scales and tints the elements and draws the front one last.
  void updatePositions();
  /// Makes the front element of the latest layout pass the snap target (does not start a snap).
  void setFrontTarget();

  /// Remembers when and from which whole position the drag began.
  void on_begin_drag(const engine::PointerEventData& event) override;
  /// Turns the carousel with the finger.
  void on_drag(const engine::PointerEventData& event) override;
  /// Chooses the whole position to ease to and starts the snap.
  void on_end_drag(const engine::PointerEventData& event) override;

  /// The names its public operations can be called by (UI wiring, clips).
  const engine::MethodTable& methods() const override;

  /// The elements, in the order of the latest layout pass.
  const std::vector<Element>& get_elemList() const { return elemList; }
  /// Number of elements.
  int get_count() const { return count; }
  /// Current turn position, in elements.
  float get_slidePos() const { return slidePos; }
  /// Position the snap eases to.
  int get_slideTargetPos() const { return slideTargetPos; }
  /// Element index recorded by setFrontTarget.
  int get_indexOfFrontElem() const { return indexOfFrontElem; }

 private:
  /// One step of the ease; true once the target is reached.
  bool slideToTarget() override;

  engine::Ref<engine::RectTransform> rectTransform;
  std::vector<engine::Ref<engine::RectTransform>> children;
  std::vector<Element> elemList;
  int count = 0;
  float step = 0;
  float slidePos = 0;
  int slideOldPos = 0;
  int slideTargetPos = 0;
  int indexOfFrontElem = 0;
};

}  // namespace game
