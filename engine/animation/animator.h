#pragma once
// The animation controller of a scene object: named integer and float parameters that the
// object's state graph reads, the states it plays (each a clip with a length, curves and events)
// and the transitions between them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
///
/// The graph's names (states, transition ends, condition and speed parameters) are resolved to
/// indices when the controller is bound: on its first enable or step, and again whenever a layer,
/// state or transition is added, through `add_state`/`add_transition` or to `layers` directly.
/// Conditions, thresholds and exit times are read at the same time. Editing a bound graph in
/// place (renaming a state, changing a threshold) needs `rebind()` before the next frame.
class Animator : public AnimatedBehaviour {
 public:
  /// A parameter found once by name, for callers that read or write it every frame. It stays
  /// valid for the controller's life; an empty one reads 0 and ignores writes.
  struct ParameterId {
    int index = -1;
  };

  /// The state graph, one entry per layer (layer 0 first).
  std::vector<AnimatorLayer> layers;
  /// Overall playback speed.
  float speed = 1;

  /// Adds a state to `layer`, creating the layers up to it.
  void add_state(AnimatorState state, int layer = 0);
  /// Adds a transition to `layer`, creating the layers up to it.
  void add_transition(AnimatorTransition transition, int layer = 0);
  /// Resolves the graph's names again, after an edit in place of `layers`.
  void rebind();

  /// Sets an integer parameter ("State").
  void set_integer(std::string_view name, int value);
  /// An integer parameter (0 when never set).
  int get_integer(std::string_view name) const;
  /// Sets a float parameter ("Speed").
  void set_float(std::string_view name, float value);
  /// A float parameter (0 when never set).
  float get_float(std::string_view name) const;

  /// The parameter called `name` (integer and float alike: each name holds one of each), made
  /// on first use; it reads as never set until it is written.
  ParameterId parameter_id(std::string_view name);
  void set_integer(ParameterId id, int value);
  int get_integer(ParameterId id) const;
  void set_float(ParameterId id, float value);
  float get_float(ParameterId id) const;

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
  // Name ids: indices into names_; a name outside the graph has none.
  static constexpr int kNoName = -1;
  // The "from" of a transition that leaves any state.
  static constexpr int kAnyState = -2;

  struct Parameter {
    std::string name;
    int int_value = 0;
    float float_value = 0;
    bool has_int = false;
    bool has_float = false;
  };

  struct Playback {
    int state = -1;  // index into the layer's states; -1 for none or a parameter-only state
    std::string name;
    int name_id = kNoName;  // id of `name` in the bound graph
    float start_time = 0;
    ClipCursor cursor;
  };

  struct BoundCondition {
    int parameter;
    ConditionMode mode;
    float threshold;
  };

  struct BoundTransition {
    int from;      // name id, or kAnyState
    int to;        // name id
    int to_state;  // index of the state entered, -1 when the layer has none by that name
    float exit_time;
    int first_condition;  // into conditions_
    int condition_count;
  };

  struct BoundLayer {
    std::size_t state_count = 0;        // the shape bound, to notice additions
    std::size_t transition_count = 0;   //
    std::vector<int> state_names;       // name id of each state
    std::vector<int> speed_parameters;  // each state's speed parameter, -1 for none
    std::vector<BoundTransition> transitions;
    bool has_exit_time = false;
    // Set when the last look at the transitions found none that holds: until a parameter or the
    // state changes, none can (a layer with exit times is never quiet).
    bool quiet = false;
    std::uint64_t quiet_version = 0;
    int quiet_name = kNoName;
  };

  void ensure_playback();
  int find_state(int layer, std::string_view name) const;
  void enter(int layer, int state, float normalized_time);
  int find_parameter(std::string_view name) const;
  float condition_value(int parameter) const;
  bool holds(const BoundTransition& t, const Playback& p, int layer) const;
  // Resolves the graph's names into bound_layers_.
  void bind();
  // Whether `layer` and the number of layers have the shape bound.
  bool layer_bound(std::size_t layer) const;
  // Binds the graph when its shape differs from the one bound.
  void bind_if_changed();
  int name_id(std::string_view name) const;
  int intern(const std::string& name);

  std::vector<Parameter> parameters_;
  // Changes whenever a parameter's value does: quiet layers look again.
  std::uint64_t parameter_version_ = 0;
  std::vector<Playback> playback_;
  bool bound_ = false;
  std::vector<std::string> names_;
  std::vector<BoundLayer> bound_layers_;
  std::vector<BoundCondition> conditions_;
};

}  // namespace engine
