#pragma once
// Names by which a behaviour's methods can be called: delayed calls, clip events and UI wiring.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

class Behaviour;

/// A table from method name to a call on a behaviour, chained to the base class's table. Each
/// class keeps its table in a function-local static, so the table (and every view of its names)
/// outlives anything that refers to it.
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
    const auto* entry = lookup(name);
    return entry ? &entry->second : nullptr;
  }
  /// The table's own copy of `name` (it lives as long as the table), or an empty view when no
  /// method has that name: what a delayed call keeps instead of a string of its own.
  std::string_view stored_name(std::string_view name) const {
    const auto* entry = lookup(name);
    return entry ? std::string_view(entry->first) : std::string_view();
  }

 private:
  /// Hashes names given as views and as strings alike, so a lookup needs no string.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  using Map = std::unordered_map<std::string, Fn, NameHash, std::equal_to<>>;
  const Map::value_type* lookup(std::string_view name) const {
    for (const MethodTable* t = this; t; t = t->base_) {
      auto it = t->fns_.find(name);  // no string made: delayed calls look names up every time
      if (it != t->fns_.end()) return &*it;
    }
    return nullptr;
  }
  const MethodTable* base_ = nullptr;
  Map fns_;
};

}  // namespace engine
