#include "game/customization/touch_list.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace game {

namespace {
/// Below this distance (canvas units) the ease lands on its target.
constexpr float kSnapEpsilon = 0.02f;
/// Each frame the ease closes delta time × this share of the remaining distance.
constexpr float kSnapSpeed = 10;
/// A drag shorter than this (seconds) counts as a quick swipe.
constexpr float kQuickSwipeTime = 0.3f;
/// A last movement longer than this (canvas units) counts as a fast swipe.
constexpr float kFastSwipeDelta = 30;
/// Past either end the pages move at this share of the finger's movement.
constexpr float kRubberBand = 0.25f;
/// HALF darkens pages towards this colour with their distance from the centre.
constexpr engine::Color kHalfShade{0.25f, 0.25f, 0.25f, 1};
}  // namespace

void TouchList::start() {
  canvas = game_object().get_component_in_parent<engine::Canvas>();
  init();
}

void TouchList::init() {
  state = DragSTate::IDLE;
  children.clear();
  elemList.clear();
  children = pages();
  count = static_cast<int>(children.size());
  // The pitch is taken from the first page; an empty list has none and stays still.
  width = (count > 0 ? children.front()->width() : 0) + gap;
  step = count > 0 ? 1.0f / static_cast<float>(count) : 0;
  for (int k = 0; k < count; ++k) {
    Element e;
    e.rect = children[static_cast<std::size_t>(k)];
    e.index = k;
    if (auto* image = e.rect->game_object().get_component<engine::Image>()) {
      e.image = image;
      e.color = image->color;
    }
    elemList.push_back(e);
  }
  if (listDots) listDots->init(count, 0);
  if (count == 0) return;
  updatePositions();
  if (callbackWithInt) callbackWithInt(currentElement_index);
}

void TouchList::setFocusCallback(engine::CallbackWithInt callback) {
  callbackWithInt = std::move(callback);
}

void TouchList::updatePositions() {
  for (Element& e : elemList) {
    const float b = width * static_cast<float>(e.index) - slidePos;
    e.fpos = 1 - std::abs(b) * step / (2 * width);
    float x = b;
    engine::Vec3 scale{1, 1, 1};
    if (listType == ListType::HALF) {
      scale = engine::Vec3(0.25f * e.fpos + 0.7f);
      x = b * e.fpos * widthFactor;
      if (e.image) e.image->color = engine::lerp(e.color, kHalfShade, 1 - e.fpos);
    }
    e.rect->transform().set_local_scale(scale);
    e.rect->set_anchored_position({x, 0});
  }
  if (reset_sibling_index) {
    // Ascending closeness; pages equally close keep their previous order.
    std::stable_sort(elemList.begin(), elemList.end(),
                     [](const Element& a, const Element& b) { return a.fpos < b.fpos; });
    if (listType == ListType::HALF && !elemList.empty()) {
      Element& front = elemList.back();
      if (front.image) front.image->color = front.color;
      front.rect->transform().set_local_scale({1, 1, 1});
    }
    for (std::size_t k = 0; k < elemList.size(); ++k)
      elemList[k].rect->transform().set_sibling_index(static_cast<int>(k));
  }
  report_focus();
}

void TouchList::report_focus() {
  if (currentElement_index == old_currentElement_index) return;
  old_currentElement_index = currentElement_index;
  if (callbackWithInt) callbackWithInt(currentElement_index);
}

float TouchList::scale_factor() const {
  if (!canvas) return 1;
  // A canvas nested in another draws at the outer canvas's scale.
  const engine::Canvas* root = canvas->rect_transform().canvas();
  return (root ? root : canvas.get())->scale_factor();
}

int TouchList::page(float x) const {
  return static_cast<int>((x + width / 2) / width);
}

bool TouchList::slideToTarget() {
  const Ease step = ease(slidePos, slideTargetPos, time().delta_time(), kSnapSpeed, kSnapEpsilon);
  if (step == Ease::AT_TARGET) {
    // The drag ended on the target itself, so no layout pass follows; the focus chosen at drag
    // end must still be reported, or the screen would show another page than the dots.
    report_focus();
    return true;
  }
  updatePositions();
  return step == Ease::ARRIVED;
}

void TouchList::on_begin_drag(const engine::PointerEventData& event) {
  if (count == 0) return;
  dragBeganTime = time().time();
  slideOldPos = slidePos;
  dragBeganPos = event.position.x / scale_factor();
  state = DragSTate::DRAG;
}

void TouchList::on_drag(const engine::PointerEventData& event) {
  if (count == 0) return;
  const float s = scale_factor();
  dragEndedPos = event.position.x / s;
  dragDelta = event.delta.x / s;
  // Moving the finger to the left scrolls towards higher page indices.
  slidePos = slideOldPos + (dragBeganPos - dragEndedPos);
  const float max = width * static_cast<float>(count - 1);
  if (slidePos > max)
    slidePos = max + (slidePos - max) * kRubberBand;
  else if (slidePos < 0)
    slidePos = slidePos * kRubberBand;
  updatePositions();
}

void TouchList::on_end_drag(const engine::PointerEventData& /*event*/) {
  if (state != DragSTate::DRAG) return;
  const float elapsed = time().time() - dragBeganTime;
  const int cur = page(slidePos);
  const int start = page(slideOldPos);
  // A drag that crossed into another page settles on the nearest one; a quick or fast swipe
  // moves one page in the direction of the last movement.
  slideTargetPos =
      static_cast<float>(settle(
          cur, start, elapsed<kQuickSwipeTime, std::abs(dragDelta)> kFastSwipeDelta, dragDelta)) *
      width;
  const float max = width * static_cast<float>(count - 1);
  if (slideTargetPos > max) slideTargetPos = max;
  if (slideTargetPos < 0) slideTargetPos = 0;
  currentElement_index = page(slideTargetPos);
  if (listDots) listDots->highlight(currentElement_index);
  state = DragSTate::SNAP;
}

const engine::MethodTable& TouchList::methods() const {
  static const auto table = engine::MethodTable::of<TouchList>(
      Behaviour::methods(), {{"updatePositions", &TouchList::updatePositions}});
  return table;
}

}  // namespace game
