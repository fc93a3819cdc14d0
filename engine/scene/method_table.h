#pragma once
// Names by which a behaviour's methods can be called: delayed calls, clip events and UI wiring.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

class Behaviour;

/// A table from method name to a call on a behaviour, chained to the base class's table.
class MethodTable {
 public:
  using Fn = std::function<void(Behaviour&)>;

  MethodTable() = default;
  /// A table for class T with `methods` and everything `base` has.
  template <typename T>
  static MethodTable of(const MethodTable& base,
                        std::initializer_list<std::pair<const char*, void (T::*)()>> methods) {
    MethodTable t;
    t.base_ = &base;
    for (const auto& [name, m] : methods) {
      auto method = m;
      t.fns_.emplace(name, [method](Behaviour& b) { (static_cast<T&>(b).*method)(); });
    }
    return t;
  }
  /// The call registered under `name` here or in a base table, or null.
  const Fn* find(std::string_view name) const {
    for (const MethodTable* t = this; t; t = t->base_) {
      auto it = t->fns_.find(std::string(name));
      if (it != t->fns_.end()) return &it->second;
    }
    return nullptr;
  }

 private:
  const MethodTable* base_ = nullptr;
  std::unordered_map<std::string, Fn> fns_;
};

}  // namespace engine
