#include "engine/animation/animator.h"

namespace engine {

void Animator::set_integer(std::string_view name, int value) { ints_[std::string(name)] = value; }

int Animator::get_integer(std::string_view name) const {
  auto it = ints_.find(std::string(name));
  return it == ints_.end() ? 0 : it->second;
}

void Animator::set_float(std::string_view name, float value) { floats_[std::string(name)] = value; }

float Animator::get_float(std::string_view name) const {
  auto it = floats_.find(std::string(name));
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::play(std::string_view state, int layer, float normalized_time) {
  state_ = std::string(state);
  layer_ = layer;
  state_time_ = normalized_time;
}

}  // namespace engine
