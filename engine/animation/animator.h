#pragma once
// The animation controller of a scene object: named integer and float parameters that the
// object's state graph reads, and the state it plays.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/behaviour.h"

namespace engine {

/// An animation controller. Behaviours drive it through parameters; `enabled` stops it.
class Animator : public Behaviour {
 public:
  /// Sets an integer parameter ("State").
  void set_integer(std::string_view name, int value);
  /// An integer parameter (0 when never set).
  int get_integer(std::string_view name) const;
  /// Sets a float parameter ("Speed").
  void set_float(std::string_view name, float value);
  /// A float parameter (0 when never set).
  float get_float(std::string_view name) const;
  /// Plays `state` on `layer` from `normalized_time` (0 = its start, 1 = its end).
  void play(std::string_view state, int layer = 0, float normalized_time = 0);
  /// The state last played on layer 0 ("" before any).
  const std::string& current_state() const { return state_; }
  /// Normalised time of the current state when it was started.
  float state_start_time() const { return state_time_; }

 private:
  std::unordered_map<std::string, int> ints_;
  std::unordered_map<std::string, float> floats_;
  std::string state_;
  int layer_ = 0;
  float state_time_ = 0;
};

}  // namespace engine
