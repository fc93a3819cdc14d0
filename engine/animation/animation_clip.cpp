/*
 * Samples keyframe curves and builds the closures that write sampled values onto a game object.
 * The factories for position and scale go through setter, which wraps a plain write in an apply
 * that answers true. add_curve sorts the keys by time and add_event keeps the events ordered on
 * insertion; evaluate relies on sorted keys, so a curve sampled without passing through add_curve
 * must already be in order.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace engine {

namespace {

// The conditional picks which member of the local copy to assign, so the caller's vector stays as
// it was.
Vec3 with_component(Vec3 v, Axis axis, float value) {
  (axis == Axis::X ? v.x : (axis == Axis::Y ? v.y : v.z)) = value;
  return v;
}

const char* axis_name(Axis axis) {
  return axis == Axis::X ? "x" : (axis == Axis::Y ? "y" : "z");
}

}  // namespace

float ClipCurve::evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly after `time`; the one before it starts the segment.
  const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  // The end checks above leave a time inside the key range, so next is a real key and has one
  // before it.
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  if (span <= 0) return b.value;
  // With keys of 0 at 0 s and 10 at 2 s, time 0.5 gives u = 0.25: linear yields 2.5, while smooth
  // turns u into 0.15625 and yields 1.5625.
  float u = (time - a.time) / span;
  switch (interpolation) {
    case CurveInterpolation::CONSTANT:
      return a.value;
    case CurveInterpolation::SMOOTH:
      u = u * u * (3 - 2 * u);
      break;
    case CurveInterpolation::LINEAR:
      break;
  }
  return a.value + (b.value - a.value) * u;
}

ClipCurve ClipCurve::local_position(Axis axis, std::vector<Keyframe> keys, std::string path) {
  return setter(
      std::string("localPosition.") + axis_name(axis),
      [axis](GameObject& go, float v) {
        Transform& t = go.transform();
        // Starts from the current position, so curves on the other axes keep what they wrote.
        t.set_local_position(with_component(t.local_position(), axis, v));
      },
      std::move(keys), std::move(path));
}

ClipCurve ClipCurve::local_scale(Axis axis, std::vector<Keyframe> keys, std::string path) {
  return setter(
      std::string("localScale.") + axis_name(axis),
      [axis](GameObject& go, float v) {
        Transform& t = go.transform();
        t.set_local_scale(with_component(t.local_scale(), axis, v));
      },
      std::move(keys), std::move(path));
}

ClipCurve ClipCurve::uniform_scale(std::vector<Keyframe> keys, std::string path) {
  return setter(
      "localScale",
      [](GameObject& go, float v) {
        go.transform().set_local_scale(Vec3{v, v, v});
      },
      std::move(keys), std::move(path));
}

ClipCurve ClipCurve::setter(std::string property, std::function<void(GameObject&, float)> set,
                            std::vector<Keyframe> keys, std::string path) {
  ClipCurve c;
  c.path = std::move(path);
  c.property = std::move(property);
  c.keys = std::move(keys);
  c.apply = [set = std::move(set)](GameObject& go, float v) {
    set(go, v);
    return true;
  };
  return c;
}

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrap)
    : name_(std::move(name)), length_(length > 0 ? length : 0), wrap_(wrap) {}

AnimationClip& AnimationClip::add_event(float time, std::string method) {
  const float t = std::clamp(time, 0.0f, length_);
  // In a clip 1 s long, a time of 1.5 becomes 1 and lands after events already at 1.
  const auto at = std::upper_bound(events_.begin(), events_.end(), t,
                                   [](float v, const AnimationEvent& e) { return v < e.time; });
  events_.insert(at, AnimationEvent{t, std::move(method)});
  return *this;
}

AnimationClip& AnimationClip::add_curve(ClipCurve curve) {
  // Keys may come in any order from content; evaluation needs them sorted.
  std::stable_sort(curve.keys.begin(), curve.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  curves_.push_back(std::move(curve));
  return *this;
}

}  // namespace engine
