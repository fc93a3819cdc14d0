#pragma once

#include <vector>

#include "engine/core/callbacks.h"
#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/customization/drag_snap_list.h"
#include "game/customization/touch_list_dots.h"

namespace game {

/// A horizontal list of equally wide pages (its direct children) scrolled with one finger: the
/// pages follow the finger with a rubber band past either end, and on release the list settles on
/// the nearest page, or on the next one for a quick or fast swipe, and eases there. The focused
/// page is reported through the focus callback and shown by the page dots.
class TouchList : public DragSnapList {
 public:
  /// How the pages are laid out.
  enum class ListType {
    FULL = 0,  ///< side by side at full size
    HALF = 1,  ///< shrunk, darkened and drawn closer together by distance from the centre
  };
  /// One page of the list.
  struct Element {
    /// The page's own image, or none.
    engine::Ref<engine::Image> image;
    /// The page's layout rectangle.
    engine::Ref<engine::RectTransform> rect;
    /// Closeness to the centre: 1 at the centre, smaller farther away.
    float fpos = 0;
    /// The page's place in name order.
    int index = 0;
    /// The image's colour when the element was made (HALF darkens from it).
    engine::Color color;
  };

  /// The page dots of this list.
  engine::Ref<TouchListDots> listDots;
  /// When true, every layout pass draws the page nearest the centre last (on top).
  bool reset_sibling_index = false;
  /// HALF only: scale of the horizontal spacing.
  float widthFactor = 0.5f;
  /// Space between two pages, in canvas units.
  float gap = 25;
  /// Layout of the pages.
  ListType listType = ListType::FULL;

  /// Finds the canvas that converts pointer pixels, then builds the list (before the first tick).
  void start() override;
  /// Builds the list from the current pages; runs once, from `start`.
  void init();
  /// Sets the focus callback, which receives the focused page index.
  void setFocusCallback(engine::CallbackWithInt callbackWithInt);
  /// One layout pass: places, scales and tints the pages and reports a change of focus.
  void updatePositions();

  /// Starts a drag from the current scroll position.
  void on_begin_drag(const engine::PointerEventData& event) override;
  /// Moves the pages with the finger.
  void on_drag(const engine::PointerEventData& event) override;
  /// Chooses the page to settle on and starts the snap.
  void on_end_drag(const engine::PointerEventData& event) override;

  /// The names its public operations can be called by (UI wiring, clips).
  const engine::MethodTable& methods() const override;

  /// The elements, in the order of the latest layout pass.
  const std::vector<Element>& get_elemList() const { return elemList; }
  /// Number of elements.
  int get_count() const { return count; }
  /// Page pitch in canvas units.
  float get_width() const { return width; }
  /// Current scroll position.
  float get_slidePos() const { return slidePos; }
  /// Position the snap eases to.
  float get_slideTargetPos() const { return slideTargetPos; }
  /// The focused page, decided at drag end.
  int get_currentElement_index() const { return currentElement_index; }

 private:
  /// One step of the ease; true once the target is reached.
  bool slideToTarget() override;
  /// The page whose centre is nearest to scroll position `x` (truncated toward zero).
  int page(float x) const;
  /// Calls the focus callback when the focused page differs from the one reported last.
  void report_focus();
  /// Screen pixels per canvas unit.
  float scale_factor() const;

  engine::CallbackWithInt callbackWithInt;
  std::vector<engine::Ref<engine::RectTransform>> children;
  std::vector<Element> elemList;
  int count = 0;
  float step = 0;
  float width = 0;
  float slidePos = 0;
  float slideTargetPos = 0;
  float slideOldPos = 0;
  int currentElement_index = 0;
  int old_currentElement_index = 0;
  float dragBeganPos = 0;
  float dragEndedPos = 0;
  engine::Ref<engine::Canvas> canvas;
};

}  // namespace game
