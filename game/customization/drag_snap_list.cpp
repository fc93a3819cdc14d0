/*
 * Drives a list's snap: while in SNAP, update() calls the derived slideToTarget() each frame until
 * it reports arrival; ease(), settle() and pages() are helpers for derived lists.
 */
#include "game/customization/drag_snap_list.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "game/customization/page_order.h"

namespace game {

void DragSnapList::update() {
  if (state == DragSTate::SNAP && slideToTarget()) state = DragSTate::IDLE;
}

void DragSnapList::on_pointer_down(const engine::PointerEventData& /*event*/) {}

void DragSnapList::on_pointer_up(const engine::PointerEventData& /*event*/) {}

DragSnapList::Ease DragSnapList::ease(float& pos, float target, float dt, float speed,
                                      float epsilon) {
  if (std::abs(target - pos) < epsilon) {
    pos = target;
    return Ease::AT_TARGET;
  }
  // With dt 0.02 and speed 14, a pos of 0 heading for 1 goes to 0.28, then about 0.48.
  pos = engine::lerp(pos, target, dt * speed);
  if (std::abs(target - pos) < epsilon) {
    pos = target;
    return Ease::ARRIVED;
  }
  return Ease::MOVING;
}

int DragSnapList::settle(int current, int began, bool quick, bool fast, float last_delta) {
  // A drag that already changed position gets no extra step; a flick still at 2 settles on 1 for a
  // last_delta of 0.1, on 3 for -0.1.
  if (current != began || !(quick || fast)) return current;
  const int sign = last_delta >= 0 ? 1 : -1;
  return current - sign;
}

// Calling this also reorders the child objects, through order_pages_by_name().
std::vector<engine::Ref<engine::RectTransform>> DragSnapList::pages() {
  std::vector<engine::Ref<engine::RectTransform>> list;
  for (engine::Transform* page : order_pages_by_name(transform()))
    // An object without a layout rectangle is no element.
    if (auto* rt = page->game_object().get_component<engine::RectTransform>())
      list.emplace_back(rt);
  return list;
}

}  // namespace game
