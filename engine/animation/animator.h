#pragma once
// The animation controller of a scene object: named integer and float parameters that the
// object's state graph reads, the states it plays (each a clip with a length, curves and events)
// and the transitions between them.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/animation/animated_behaviour.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_cursor.h"

namespace engine {

/// How a transition condition compares a parameter with its threshold.
enum class ConditionMode { EQUALS, NOT_EQUAL, GREATER, LESS };

/// One test of a transition: `parameter` (integer or float) against `threshold`.
struct AnimatorCondition {
  AnimatorCondition() = default;
  AnimatorCondition(std::string parameter_, ConditionMode mode_, float threshold_)
      : parameter(std::move(parameter_)), mode(mode_), threshold(threshold_) {}

  std::string parameter;
  ConditionMode mode = ConditionMode::EQUALS;
  float threshold = 0;
};

/// A move from one state to another once every condition holds.
struct AnimatorTransition {
  AnimatorTransition() = default;
  AnimatorTransition(std::string from_, std::string to_,
                     std::vector<AnimatorCondition> conditions_ = {}, float exit_time_ = -1)
      : from(std::move(from_)),
        to(std::move(to_)),
        conditions(std::move(conditions_)),
        exit_time(exit_time_) {}

  /// The state it leaves; "" means any state (but never into the state already playing).
  std::string from;
  /// The state it enters, from its start.
  std::string to;
  std::vector<AnimatorCondition> conditions;
  /// When >= 0, the transition waits until the state's normalised time reaches this value.
  float exit_time = -1;
};

/// A state of the graph. Its clip gives the length, wrap mode, curves and events; a state without
/// a clip has no motion and counts as finished at once.
struct AnimatorState {
  AnimatorState() = default;
  AnimatorState(std::string name_, AnimationClipRef clip_ = nullptr, float speed_ = 1,
                std::string speed_parameter_ = {})
      : name(std::move(name_)),
        clip(std::move(clip_)),
        speed(speed_),
        speed_parameter(std::move(speed_parameter_)) {}

  std::string name;
  AnimationClipRef clip;
  /// Playback speed of the state.
  float speed = 1;
  /// A float parameter that multiplies the speed ("" for none).
  std::string speed_parameter;
};

/// A layer: its own states, transitions and current state.
struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  /// Entered when the controller is first enabled ("" = the first state).
  std::string default_state;
};

/// An animation controller. Behaviours drive it through parameters and `play`; `enabled` stops it.
/// Without layers it is a parameter-only controller: `play` just records the state.
class Animator : public AnimatedBehaviour {
 public:
  /// The state graph, one entry per layer (layer 0 first).
  std::vector<AnimatorLayer> layers;
  /// Overall playback speed.
  float speed = 1;

  /// Adds a state to `layer`, creating the layers up to it.
  void add_state(AnimatorState state, int layer = 0);
  /// Adds a transition to `layer`, creating the layers up to it.
  void add_transition(AnimatorTransition transition, int layer = 0);

  /// Sets an integer parameter ("State").
  void set_integer(std::string_view name, int value);
  /// An integer parameter (0 when never set).
  int get_integer(std::string_view name) const;
  /// Sets a float parameter ("Speed").
  void set_float(std::string_view name, float value);
  /// A float parameter (0 when never set).
  float get_float(std::string_view name) const;

  /// Plays `state` on `layer` from `normalized_time` (0 = its start, 1 = its end; a looping state
  /// wraps larger values). An unknown state or layer is logged and changes nothing.
  void play(std::string_view state, int layer = 0, float normalized_time = 0);
  /// The state last played on layer 0 ("" before any).
  const std::string& current_state() const { return current_state(0); }
  /// The state playing on `layer` ("" before any).
  const std::string& current_state(int layer) const;
  /// Normalised time of the current state of `layer` when it was started.
  float state_start_time(int layer = 0) const;
  /// Normalised time of the current state of `layer` now (1 once a one-shot state has ended).
  float normalized_time(int layer = 0) const;
  /// Whether `layer` has a state called `name`.
  bool has_state(std::string_view name, int layer = 0) const;

  void on_enable() override;
  void advance(float dt) override;

 private:
  struct Playback {
    int state = -1;  // index into the layer's states; -1 for none or a parameter-only state
    std::string name;
    float start_time = 0;
    ClipCursor cursor;
  };

  void ensure_playback();
  int find_state(int layer, std::string_view name) const;
  void enter(int layer, int state, float normalized_time);
  float parameter(const std::string& name) const;
  bool holds(const AnimatorTransition& t, int layer) const;

  std::unordered_map<std::string, int> ints_;
  std::unordered_map<std::string, float> floats_;
  std::vector<Playback> playback_;
};

}  // namespace engine
