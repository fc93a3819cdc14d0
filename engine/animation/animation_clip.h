#pragma once
// An animation clip: a named stretch of time with property curves and events. Clips are data:
// content builds them once and any number of clip players and animator states share them, so a
// curve names its target relative to the object that plays the clip, never a fixed object.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

/// What a clip does when its time reaches its length.
enum class WrapMode {
  ONCE,           ///< samples the end, fires the end events, then stops playing
  LOOP,           ///< starts over from 0; events fire on every pass
  CLAMP_FOREVER,  ///< holds the end and keeps reporting that it plays
};

/// How a curve's value runs from one key to the next.
enum class CurveInterpolation {
  LINEAR,    ///< straight line between keys
  CONSTANT,  ///< holds each key's value until the next key
  SMOOTH,    ///< eases in and out of every key (smoothstep)
};

/// One key of a curve: the value at a time in seconds from the clip's start.
struct Keyframe {
  float time = 0;
  float value = 0;
};

/// An axis of a vector property.
enum class Axis { X, Y, Z };

/// A float property animated over the clip's time. `apply` writes a sampled value onto the object
/// the curve resolves to and answers false when that object lacks the property.
struct ClipCurve {
  using Apply = std::function<bool(GameObject&, float)>;

  /// Path of names below the animated object ("" is the object itself).
  std::string path;
  /// Name of the property, for messages ("CanvasGroup.alpha", "localScale.x").
  std::string property;
  /// Writes a value; false when the target has no such property.
  Apply apply;
  /// Keys in time order.
  std::vector<Keyframe> keys;
  CurveInterpolation interpolation = CurveInterpolation::LINEAR;

  /// The value at `time`: the first key's value before it, the last key's after it, 0 without keys.
  float evaluate(float time) const;

  /// A curve on one axis of the target's local position.
  static ClipCurve local_position(Axis axis, std::vector<Keyframe> keys, std::string path = {});
  /// A curve on one axis of the target's local scale.
  static ClipCurve local_scale(Axis axis, std::vector<Keyframe> keys, std::string path = {});
  /// A curve setting all three axes of the target's local scale to the same value.
  static ClipCurve uniform_scale(std::vector<Keyframe> keys, std::string path = {});
  /// A curve on any float property: `set` writes the value onto the target object.
  static ClipCurve setter(std::string property, std::function<void(GameObject&, float)> set,
                          std::vector<Keyframe> keys, std::string path = {});
  /// A curve on a float property of the first component T on the target (a canvas group's alpha).
  template <typename T, typename Set>
  static ClipCurve component(std::string property, Set set, std::vector<Keyframe> keys,
                             std::string path = {}) {
    ClipCurve c;
    c.path = std::move(path);
    c.property = std::move(property);
    c.keys = std::move(keys);
    c.apply = [set](GameObject& go, float v) {
      T* t = go.get_component<T>();
      if (!t) return false;
      set(*t, v);
      return true;
    };
    return c;
  }
};

/// A call of a behaviour method by name at a time of the clip, on the object playing the clip.
struct AnimationEvent {
  float time = 0;
  std::string method;
};

/// A named clip. Events are kept in time order (equal times in the order they were added).
class AnimationClip {
 public:
  /// A clip called `name`, `length` seconds long (negative lengths count as 0).
  explicit AnimationClip(std::string name, float length = 1, WrapMode wrap = WrapMode::ONCE);

  /// The clip's name ("Fadeout_canvas_fast").
  const std::string& name() const { return name_; }
  /// Length in seconds.
  float length() const { return length_; }
  /// What happens at the end.
  WrapMode wrap_mode() const { return wrap_; }
  void set_wrap_mode(WrapMode wrap) { wrap_ = wrap; }

  /// Adds an event calling `method` at `time` seconds (clamped into the clip).
  AnimationClip& add_event(float time, std::string method);
  /// Adds an event at the clip's end: the usual way a clip hands over to code.
  AnimationClip& add_end_event(std::string method) { return add_event(length_, std::move(method)); }
  /// The events in time order.
  const std::vector<AnimationEvent>& events() const { return events_; }

  /// Adds a property curve.
  AnimationClip& add_curve(ClipCurve curve);
  /// The property curves.
  const std::vector<ClipCurve>& curves() const { return curves_; }

 private:
  std::string name_;
  float length_;
  WrapMode wrap_;
  std::vector<AnimationEvent> events_;
  std::vector<ClipCurve> curves_;
};

/// How players and states hold a clip (shared, never changed while played).
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

/// Builds a clip and hands it out as a shared reference.
inline std::shared_ptr<AnimationClip> make_clip(std::string name, float length = 1,
                                                WrapMode wrap = WrapMode::ONCE) {
  return std::make_shared<AnimationClip>(std::move(name), length, wrap);
}

}  // namespace engine
