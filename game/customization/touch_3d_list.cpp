#include "game/customization/touch_3d_list.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace game {

namespace {
/// A full turn in radians, as single precision.
constexpr float kTwoPi = 6.2831855f;
/// Below this distance (in elements) the ease lands on its target.
constexpr float kSnapEpsilon = 0.01f;
/// Each frame the ease closes delta time × this share of the remaining distance.
constexpr float kSnapSpeed = 14;
/// A drag shorter than this (seconds) counts as a flick.
constexpr float kFlickTime = 0.3f;
/// Turn per screen pixel of finger movement, in elements.
constexpr float kTurnPerPixel = 0.0025f;
/// Largest turn of one drag event, in elements.
constexpr float kMaxTurnPerEvent = 0.2f;

/// The nearest integer, halves to the even neighbour.
int round_half_even(float x) {
  const float lower = std::floor(x);
  const float frac = x - lower;
  float r = frac < 0.5f ? lower : lower + 1;
  if (frac == 0.5f && std::fmod(lower, 2.0f) == 0) r = lower;
  return static_cast<int>(r);
}
}  // namespace

void Touch3dList::Element::updatePosition(float offset, float step, float width, float height,
                                          engine::Color fadeColor) {
  const float theta = (static_cast<float>(index) * kTwoPi - offset * kTwoPi) * step;
  fpos = (std::cos(theta) + 1) * 0.5f;
  // θ = 0 is the bottom centre (front), θ = π the top centre (back).
  rect->set_anchored_position({std::sin(theta) * width, -std::cos(theta) * height});
  rect->transform().set_local_scale(engine::Vec3(0.2f * fpos + 0.7f));
  if (image) image->color = fadeColor;
}

void Touch3dList::start() {
  init();
}

void Touch3dList::init() {
  state = DragSTate::IDLE;
  rectTransform = game_object().get_component<engine::RectTransform>();
  children.clear();
  elemList.clear();
  children = pages();
  count = static_cast<int>(children.size());
  step = count > 0 ? 1.0f / static_cast<float>(count) : 0;
  for (int k = 0; k < count; ++k) {
    Element e;
    e.index = k;
    e.rect = children[static_cast<std::size_t>(k)];
    e.image = e.rect->game_object().get_component<engine::Image>();
    elemList.push_back(e);
  }
  updatePositions();
}

void Touch3dList::updatePositions() {
  // An empty carousel (or one without a layout rectangle of its own) has nothing to place.
  if (elemList.empty() || !rectTransform) return;
  const float w = rectTransform->width() / 3;
  const float h = rectTransform->height() / 3;
  for (Element& e : elemList) e.updatePosition(slidePos, step, w, h, fadeColor);
  // Ascending closeness; elements equally far back keep their previous order.
  std::stable_sort(elemList.begin(), elemList.end(),
                   [](const Element& a, const Element& b) { return a.fpos < b.fpos; });
  Element& front = elemList.back();
  // An element without an image is still placed; only its recolouring is skipped.
  if (front.image) front.image->color = engine::Color::white();
  front.rect->transform().set_local_scale({1, 1, 1});
  for (std::size_t k = 0; k < elemList.size(); ++k)
    elemList[k].rect->transform().set_sibling_index(static_cast<int>(k));
}

void Touch3dList::setFrontTarget() {
  if (elemList.empty()) return;
  slideTargetPos = elemList.back().index;
  indexOfFrontElem = slideTargetPos;
}

bool Touch3dList::slideToTarget() {
  const Ease step = ease(slidePos, static_cast<float>(slideTargetPos), time().delta_time(),
                         kSnapSpeed, kSnapEpsilon);
  if (step == Ease::AT_TARGET) return true;
  updatePositions();
  return step == Ease::ARRIVED;
}

void Touch3dList::on_begin_drag(const engine::PointerEventData& /*event*/) {
  if (elemList.empty()) return;
  dragBeganTime = time().time();
  slideOldPos = round_half_even(slidePos);
}

void Touch3dList::on_drag(const engine::PointerEventData& event) {
  if (elemList.empty()) return;
  // Raw screen pixels: the turn per centimetre depends on the screen's pixel density.
  const float d = engine::clamp(event.delta.x * kTurnPerPixel, -kMaxTurnPerEvent, kMaxTurnPerEvent);
  dragDelta = d;
  // A finger moving right turns the front element to the right.
  slidePos -= d;
  updatePositions();
  state = DragSTate::DRAG;
}

void Touch3dList::on_end_drag(const engine::PointerEventData& /*event*/) {
  if (state != DragSTate::DRAG) return;
  const int r = round_half_even(slidePos);
  const float elapsed = time().time() - dragBeganTime;
  slideTargetPos = settle(r, slideOldPos, elapsed < kFlickTime, false, dragDelta);
  state = DragSTate::SNAP;
}

const engine::MethodTable& Touch3dList::methods() const {
  static const auto table = engine::MethodTable::of<Touch3dList>(
      Behaviour::methods(), {{"updatePositions", &Touch3dList::updatePositions},
                             {"setFrontTarget", &Touch3dList::setFrontTarget}});
  return table;
}

}  // namespace game
