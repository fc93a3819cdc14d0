/*
 * Holds a behaviour's own switch and its calls by name, and leaves the lists and timers to the
 * scene. Delayed calls are handed to the scene with the behaviour and the method's name, while
 * `call_method()` looks the name up at once in the table that the class's `methods()` returns.
 */
#include "engine/scene/behaviour.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

void Behaviour::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  // Stored before the early return, so a change made while the object is inactive or not yet
  // loaded is kept even though the scene is not told.
  enabled_ = enabled;
  GameObject& go = game_object();
  if (!go.loaded() || !alive() || !go.active_in_hierarchy()) return;
  if (enabled)
    scene().enable_behaviour(*this);
  else
    scene().disable_behaviour(*this);
}

bool Behaviour::is_active_and_enabled() const {
  return enabled_ && game_object().active_in_hierarchy();
}

void Behaviour::invoke(std::string_view method, float delay) {
  // The rate of -1 stands for a single call.
  scene().schedule(*this, method, delay, -1);
}

void Behaviour::invoke_repeating(std::string_view method, float delay, float rate) {
  scene().schedule(*this, method, delay, rate);
}

void Behaviour::cancel_invoke() {
  scene().cancel(*this);
}

void Behaviour::cancel_invoke(std::string_view method) {
  // An empty name cancels nothing.
  if (!method.empty()) scene().cancel(*this, method);
}

bool Behaviour::is_invoking(std::string_view method) const {
  return scene().is_scheduled(*this, method);
}

bool Behaviour::call_method(std::string_view method) {
  const MethodTable::Fn* fn = methods().find(method);
  if (!fn) {
    log().error("No method '" + std::string(method) + "' on " + type_name() + " of '" +
                game_object().name() + "'");
    return false;
  }
  (*fn)(*this);
  return true;
}

const MethodTable& Behaviour::methods() const {
  static const MethodTable none;
  return none;
}

std::string Behaviour::type_name() const {
  int status = 0;
  // The demangler allocates with malloc, so the result is released with `free`.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
  const auto colons = name.rfind("::");
  // `engine::Light` becomes `Light`; a name without a namespace is returned whole.
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

const Time& Behaviour::time() const {
  return scene().time();
}

}  // namespace engine
