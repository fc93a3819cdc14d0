/*
 * Runs a state machine per layer: parameters set by code feed the transition conditions, and each
 * frame advance looks for a transition that holds, enters its target and steps the current state's
 * clip, whose events may call back into behaviours. layers holds the states and transitions, while
 * playback_ holds the running state, its name and its clip cursor under the same index, so it must
 * be grown before a layer's entry is used. Without layers, play merely records the requested name
 * and time.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {
// current_state returns a reference, so an unknown layer needs an empty string that outlives the
// call.
const std::string kNoState;
}

void Animator::add_state(AnimatorState state, int layer) {
  if (layer < 0) return;
  // Adding to layer 2 of an animator without layers also creates layers 0 and 1, both empty.
  if (static_cast<int>(layers.size()) <= layer) layers.resize(static_cast<std::size_t>(layer) + 1);
  layers[static_cast<std::size_t>(layer)].states.push_back(std::move(state));
}

void Animator::add_transition(AnimatorTransition transition, int layer) {
  if (layer < 0) return;
  if (static_cast<int>(layers.size()) <= layer) layers.resize(static_cast<std::size_t>(layer) + 1);
  layers[static_cast<std::size_t>(layer)].transitions.push_back(std::move(transition));
}

void Animator::set_integer(std::string_view name, int value) {
  ints_[std::string(name)] = value;
}

int Animator::get_integer(std::string_view name) const {
  auto it = ints_.find(std::string(name));
  return it == ints_.end() ? 0 : it->second;
}

void Animator::set_float(std::string_view name, float value) {
  floats_[std::string(name)] = value;
}

float Animator::get_float(std::string_view name) const {
  auto it = floats_.find(std::string(name));
  return it == floats_.end() ? 0.0f : it->second;
}

// Integers are looked up first, so a name set as both integer and float reads as the integer; an
// unset name reads as 0.
float Animator::parameter(const std::string& name) const {
  if (auto it = ints_.find(name); it != ints_.end()) return static_cast<float>(it->second);
  if (auto it = floats_.find(name); it != floats_.end()) return it->second;
  return 0;
}

// Keeps at least one entry even without layers and never shrinks, so recorded playback survives.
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

void Animator::enter(int layer, int state, float normalized_time) {
  Playback& p = playback_[static_cast<std::size_t>(layer)];
  const AnimatorState& s =
      layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  p.state = state;
  p.name = s.name;
  p.start_time = normalized_time;
  // A normalized time of 0.5 in a 2 s clip starts the cursor at 1 s; without a clip it starts at
  // 0.
  const double length = s.clip ? s.clip->length() : 0;
  p.cursor.start(s.clip, static_cast<double>(normalized_time) * length);
}

void Animator::play(std::string_view state, int layer, float normalized_time) {
  // Without layers, any layer number from 0 up is accepted, since the name is just stored.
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
    // -1 means no state runs; normalized_time then returns the stored start time.
    p.state = -1;
    p.name = std::string(state);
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

bool Animator::holds(const AnimatorTransition& t, int layer) const {
  const Playback& p = playback_[static_cast<std::size_t>(layer)];
  // An empty from matches any state but the target itself; otherwise the transition would restart
  // its own target every frame its conditions hold.
  if (t.from.empty() ? t.to == p.name : t.from != p.name) return false;
  // A negative exit_time means no wait. With 0.9, a state at 0.5 holds the transition back.
  if (t.exit_time >= 0 && normalized_time(layer) < t.exit_time) return false;
  for (const AnimatorCondition& c : t.conditions) {
    const float v = parameter(c.parameter);
    switch (c.mode) {
      case ConditionMode::EQUALS:
        if (v != c.threshold) return false;
        break;
      case ConditionMode::NOT_EQUAL:
        if (v == c.threshold) return false;
        break;
      case ConditionMode::GREATER:
        // Phrased as a negation so that a NaN value fails the condition.
        if (!(v > c.threshold)) return false;
        break;
      case ConditionMode::LESS:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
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
    // An unknown default name falls back to the first state, which exists because layers without
    // states were skipped.
    if (index < 0) index = 0;
    enter(static_cast<int>(i), index, 0);
  }
}

void Animator::advance(float dt) {
  ensure_playback();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const int layer = static_cast<int>(i);
    // At most one transition per layer and frame, in the order they were declared.
    for (const AnimatorTransition& t : layers[i].transitions) {
      if (!holds(t, layer)) continue;
      const int index = find_state(layer, t.to);
      if (index < 0) {
        log().error("Animator on '" + game_object().name() + "': transition into unknown state '" +
                    t.to + "'");
        // Later transitions still get their turn this frame.
        continue;
      }
      // The new state is stepped below in the same frame, with the full dt.
      enter(layer, index, 0);
      break;
    }
    Playback& p = playback_[i];
    if (p.state < 0) continue;
    const AnimatorState& s = layers[i].states[static_cast<std::size_t>(p.state)];
    // Speeds of 2 and 0.5 with a parameter of 1.5 give a factor of 1.5. The parameter is read from
    // the floats alone, so one left unset, or set just as an integer, makes the factor 0.
    const float factor =
        speed * s.speed * (s.speed_parameter.empty() ? 1.0f : get_float(s.speed_parameter));
    p.cursor.step(dt, factor, *this);
    if (!alive() || !is_active_and_enabled()) return;  // an event switched the controller off
  }
}

}  // namespace engine
