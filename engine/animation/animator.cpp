/*
 * Runs a layered state graph on top of clip playback. Binding resolves the graph's names into
 * integer ids and indices, so the work per frame compares numbers instead of strings; a changed
 * count of layers, states or transitions makes the next step or state entry bind again. In a step,
 * each layer first looks for a transition that holds, then moves its cursor, whose curves and
 * events may call back into the controller. Parameter writes bump a shared version number, which
 * lets a layer skip its transitions while nothing they depend on has changed.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
// Outlives every call, so current_state can return a reference to it for a layer that has no
// playback slot.
const std::string kNoState;
}

// Negative layers are ignored. Adding to layer 2 of an empty controller creates layers 0 and 1 as
// empty ones. Nothing is bound here: the larger state count is what later tells layer_bound that
// the graph grew.
void Animator::add_state(AnimatorState state, int layer) {
  if (layer < 0) return;
  if (static_cast<int>(layers.size()) <= layer) layers.resize(static_cast<std::size_t>(layer) + 1);
  layers[static_cast<std::size_t>(layer)].states.push_back(std::move(state));
}

void Animator::add_transition(AnimatorTransition transition, int layer) {
  if (layer < 0) return;
  if (static_cast<int>(layers.size()) <= layer) layers.resize(static_cast<std::size_t>(layer) + 1);
  layers[static_cast<std::size_t>(layer)].transitions.push_back(std::move(transition));
}

// Binds unconditionally, because an edit in place leaves the counts that layer_bound compares
// unchanged.
void Animator::rebind() {
  bind();
}

int Animator::find_parameter(std::string_view name) const {
  // A controller has a handful of parameters: a walk beats hashing the name.
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Parameters are only ever appended, also across binds, so an index handed out earlier keeps
// meaning the same parameter.
Animator::ParameterId Animator::parameter_id(std::string_view name) {
  int index = find_parameter(name);
  if (index < 0) {
    index = static_cast<int>(parameters_.size());
    parameters_.push_back(Parameter{std::string(name)});
  }
  return ParameterId{index};
}

void Animator::set_integer(ParameterId id, int value) {
  if (id.index < 0 || id.index >= static_cast<int>(parameters_.size())) return;
  Parameter& p = parameters_[static_cast<std::size_t>(id.index)];
  // Writing the value already held leaves the version alone and quiet layers stay quiet. The first
  // write counts even when it is 0, since from then on the integer hides a float of the same name
  // in conditions.
  if (!p.has_int || p.int_value != value) ++parameter_version_;
  p.int_value = value;
  p.has_int = true;
}

int Animator::get_integer(ParameterId id) const {
  if (id.index < 0 || id.index >= static_cast<int>(parameters_.size())) return 0;
  const Parameter& p = parameters_[static_cast<std::size_t>(id.index)];
  return p.has_int ? p.int_value : 0;
}

void Animator::set_float(ParameterId id, float value) {
  if (id.index < 0 || id.index >= static_cast<int>(parameters_.size())) return;
  Parameter& p = parameters_[static_cast<std::size_t>(id.index)];
  // Bit for bit: a -0 for a 0 or a NaN for a NaN is a change too.
  // (memcmp rather than std::bit_cast, which the browser build's standard library lacks.)
  if (!p.has_float || std::memcmp(&p.float_value, &value, sizeof value) != 0) ++parameter_version_;
  p.float_value = value;
  p.has_float = true;
}

float Animator::get_float(ParameterId id) const {
  if (id.index < 0 || id.index >= static_cast<int>(parameters_.size())) return 0;
  const Parameter& p = parameters_[static_cast<std::size_t>(id.index)];
  return p.has_float ? p.float_value : 0.0f;
}

void Animator::set_integer(std::string_view name, int value) {
  set_integer(parameter_id(name), value);
}

int Animator::get_integer(std::string_view name) const {
  return get_integer(ParameterId{find_parameter(name)});
}

void Animator::set_float(std::string_view name, float value) {
  set_float(parameter_id(name), value);
}

float Animator::get_float(std::string_view name) const {
  return get_float(ParameterId{find_parameter(name)});
}

// The index is not checked, so it must come from a bound condition. Integers are compared as
// floats, which are exact only up to 16777216 in magnitude: 16777217 reads as 16777216.
float Animator::condition_value(int parameter) const {
  // An integer parameter of the name wins over a float one; neither reads 0.
  const Parameter& p = parameters_[static_cast<std::size_t>(parameter)];
  if (p.has_int) return static_cast<float>(p.int_value);
  if (p.has_float) return p.float_value;
  return 0;
}

int Animator::name_id(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return kNoName;
}

// Equal names get equal ids across all layers, which is what allows holds to compare states by
// integer.
int Animator::intern(const std::string& name) {
  const int id = name_id(name);
  if (id != kNoName) return id;
  names_.push_back(name);
  return static_cast<int>(names_.size()) - 1;
}

// Compares counts only. The check on the number of layers comes first because it also guards the
// index into bound_layers_.
bool Animator::layer_bound(std::size_t layer) const {
  if (!bound_ || bound_layers_.size() != layers.size()) return false;
  const BoundLayer& b = bound_layers_[layer];
  return b.state_count == layers[layer].states.size() &&
         b.transition_count == layers[layer].transitions.size();
}

void Animator::bind_if_changed() {
  bool same = bound_ && bound_layers_.size() == layers.size();
  for (std::size_t i = 0; i < layers.size() && same; ++i) same = layer_bound(i);
  if (!same) bind();
}

// Rebuilds all layers together, since they share names_ and conditions_ and ids from an earlier
// bind mean nothing once those are cleared. Parameters are kept, so their values and ids survive.
void Animator::bind() {
  bound_ = true;
  names_.clear();
  conditions_.clear();
  bound_layers_.resize(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const AnimatorLayer& layer = layers[i];
    BoundLayer& b = bound_layers_[i];
    b.state_count = layer.states.size();
    b.transition_count = layer.transitions.size();
    b.state_names.clear();
    b.speed_parameters.clear();
    for (const AnimatorState& s : layer.states) {
      b.state_names.push_back(intern(s.name));
      // Binding creates a speed parameter that does not exist yet. Until someone writes it, it
      // reads 0, and the state shows its first sample but does not move on.
      b.speed_parameters.push_back(
          s.speed_parameter.empty() ? -1 : parameter_id(s.speed_parameter).index);
    }
    b.transitions.clear();
    b.has_exit_time = false;
    for (const AnimatorTransition& t : layer.transitions) {
      BoundTransition bt{};
      bt.from = t.from.empty() ? kAnyState : intern(t.from);
      bt.to = intern(t.to);
      bt.to_state = find_state(static_cast<int>(i), t.to);
      bt.exit_time = t.exit_time;
      // Conditions of all transitions lie in one flat array. If the first transition has two
      // conditions and the second has one, their runs start at 0 and 2.
      bt.first_condition = static_cast<int>(conditions_.size());
      bt.condition_count = static_cast<int>(t.conditions.size());
      for (const AnimatorCondition& c : t.conditions)
        conditions_.push_back({parameter_id(c.parameter).index, c.mode, c.threshold});
      b.has_exit_time = b.has_exit_time || t.exit_time >= 0;
      b.transitions.push_back(bt);
    }
    // Thresholds or targets may differ from the last bind, so an earlier finding that no
    // transition holds is dropped.
    b.quiet = false;
  }
  // Ids were just handed out afresh, so the playing states' ids are looked up again by name; a
  // name outside the graph gets kNoName.
  for (Playback& p : playback_) p.name_id = name_id(p.name);
}

// Keeps at least one slot, so a controller without layers can still record a state on layer 0.
// Slots are added but never removed.
void Animator::ensure_playback() {
  const std::size_t n = std::max<std::size_t>(layers.size(), 1);
  if (playback_.size() < n) playback_.resize(n);
}

int Animator::find_state(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Animator::has_state(std::string_view name, int layer) const {
  return find_state(layer, name) >= 0;
}

// The caller makes sure that the playback slot exists and that the state index is valid. Binding
// comes first because state_names must already cover a state that was just added.
void Animator::enter(int layer, int state, float normalized_time) {
  bind_if_changed();
  Playback& p = playback_[static_cast<std::size_t>(layer)];
  const AnimatorState& s =
      layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  p.state = state;
  p.name = s.name;
  p.name_id =
      bound_layers_[static_cast<std::size_t>(layer)].state_names[static_cast<std::size_t>(state)];
  p.start_time = normalized_time;
  // Turns normalised time into seconds: 1.25 on a 2 second clip asks for 2.5 s, which the cursor
  // wraps to 0.5 s for a loop and clamps to 2 s otherwise. Starting the cursor also ends a step of
  // it that is still running, as when an event calls play.
  const double length = s.clip ? s.clip->length() : 0;
  p.cursor.start(s.clip, static_cast<double>(normalized_time) * length);
}

void Animator::play(std::string_view state, int layer, float normalized_time) {
  // Without layers any layer number from 0 up is accepted, and the slots grow to fit it.
  if (layer < 0 || (!layers.empty() && layer >= static_cast<int>(layers.size()))) {
    log().error("Animator on '" + game_object().name() + "' has no layer " + std::to_string(layer));
    return;
  }
  if (static_cast<int>(playback_.size()) <= layer)
    playback_.resize(static_cast<std::size_t>(layer) + 1);
  ensure_playback();
  if (layers.empty()) {
    // A parameter-only controller: remember what was asked for, there is nothing to run.
    Playback& p = playback_[static_cast<std::size_t>(layer)];
    p.state = -1;
    p.name = std::string(state);
    // Before the first bind there are no ids; bind fills this one in later from the name.
    p.name_id = bound_ ? name_id(p.name) : kNoName;
    p.start_time = normalized_time;
    return;
  }
  const int index = find_state(layer, state);
  if (index < 0) {
    log().error("Animator on '" + game_object().name() + "' has no state '" + std::string(state) +
                "' on layer " + std::to_string(layer));
    return;
  }
  enter(layer, index, normalized_time);
}

// The reference points into the playback slot, so a later state change can alter or invalidate it;
// copy the string to keep it.
const std::string& Animator::current_state(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(playback_.size())) return kNoState;
  return playback_[static_cast<std::size_t>(layer)].name;
}

float Animator::state_start_time(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(playback_.size())) return 0;
  return playback_[static_cast<std::size_t>(layer)].start_time;
}

float Animator::normalized_time(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(playback_.size())) return 0;
  const Playback& p = playback_[static_cast<std::size_t>(layer)];
  if (p.state < 0) return p.start_time;
  // A state without a clip, or a one-shot clip that has run out, is at its end.
  return p.cursor.playing() ? p.cursor.normalized_time() : 1.0f;
}

bool Animator::holds(const BoundTransition& t, const Playback& p, int layer) const {
  // A transition from any state is refused when it leads to the state already playing, or it would
  // restart that state every frame. One that names its source may lead back to the same state.
  if (t.from == kAnyState ? t.to == p.name_id : t.from != p.name_id) return false;
  // For a looping clip this is the time within the current pass, as it starts over from 0 each
  // time round.
  if (t.exit_time >= 0 && normalized_time(layer) < t.exit_time) return false;
  const BoundCondition* c = conditions_.data() + t.first_condition;
  for (const BoundCondition* end = c + t.condition_count; c != end; ++c) {
    const float v = condition_value(c->parameter);
    switch (c->mode) {
      case ConditionMode::EQUALS:
        if (v != c->threshold) return false;
        break;
      case ConditionMode::NOT_EQUAL:
        if (v == c->threshold) return false;
        break;
      case ConditionMode::GREATER:
        // Written as a negated comparison so that NaN fails the test, as it does for LESS and
        // EQUALS; NOT_EQUAL holds for NaN.
        if (!(v > c->threshold)) return false;
        break;
      case ConditionMode::LESS:
        if (!(v < c->threshold)) return false;
        break;
    }
  }
  // Reached at once when there are no conditions, so such a transition without an exit time is
  // taken at the layer's next look.
  return true;
}

void Animator::on_enable() {
  join_animation();
  ensure_playback();
  // Enter each layer's default state the first time; a state played before activation (or kept
  // over a disable) stays.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Playback& p = playback_[i];
    if (!p.name.empty() || layers[i].states.empty()) continue;
    int index = find_state(static_cast<int>(i), layers[i].default_state);
    // An empty or unknown default falls back to the first state, which exists because layers
    // without states were skipped above.
    if (index < 0) index = 0;
    enter(static_cast<int>(i), index, 0);
  }
}

void Animator::advance(float dt) {
  ensure_playback();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (!layer_bound(i)) {  // first step, or the graph grew (an event of the layer before may add)
      bind();
      ensure_playback();
    }
    const int layer = static_cast<int>(i);
    // These references are taken only after binding and growing the slots, both of which can
    // reallocate the vectors.
    BoundLayer& b = bound_layers_[i];
    Playback& p = playback_[i];
    if (!b.quiet || b.quiet_version != parameter_version_ || b.quiet_name != p.name_id) {
      // At most one transition per layer and frame, in the order they were declared.
      bool held = false;
      for (std::size_t k = 0; k < b.transitions.size(); ++k) {
        const BoundTransition& t = b.transitions[k];
        if (!holds(t, p, layer)) continue;
        // Set before the target is checked, so a transition into an unknown state keeps the layer
        // from going quiet and is logged at each step in which it holds. The search then goes on
        // to later transitions.
        held = true;
        if (t.to_state < 0) {
          log().error("Animator on '" + game_object().name() +
                      "': transition into unknown state '" + layers[i].transitions[k].to + "'");
          continue;
        }
        enter(layer, t.to_state, 0);
        break;
      }
      // Exit times depend on the clip's position, which moves without touching the parameter
      // version, so a layer with any of them has to look every frame.
      b.quiet = !held && !b.has_exit_time;
      b.quiet_version = parameter_version_;
      b.quiet_name = p.name_id;
    }
    // Nothing has been entered on this layer, for example because it was added after the
    // controller was enabled. A transition from any state can still start it.
    if (p.state < 0) continue;
    const AnimatorState& s = layers[i].states[static_cast<std::size_t>(p.state)];
    const int speed_parameter = b.speed_parameters[static_cast<std::size_t>(p.state)];
    // The three factors multiply: overall speed 1, state speed 2 and a parameter of 0.5 play at
    // normal speed. The cursor treats a negative product as 0. Only the float side of the
    // parameter counts here, unlike in conditions.
    const float factor =
        speed * s.speed * (speed_parameter < 0 ? 1.0f : get_float(ParameterId{speed_parameter}));
    // Read before the step, because stepping can stop the cursor or give it another clip.
    const bool passive = p.cursor.passive();
    p.cursor.step(dt, factor, *this);
    // An event (or a curve's setter) may have switched the controller off.
    if (!passive && (!alive() || !is_active_and_enabled())) return;
  }
}

}  // namespace engine
