#pragma once
// The listeners of a UI event (a button's click, a field's value change): functions, functions
// owned by a scene object that stop when it is destroyed, and behaviour methods wired by name
// through the behaviour's method table.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace engine {

/// An ordered list of listeners called with `Args`.
template <typename... Args>
class ListenerList {
 public:
  using Fn = std::function<void(Args...)>;

  /// Adds a listener; the id removes it.
  int add_listener(Fn fn) { return add(nullptr, std::move(fn)); }
  /// Adds a listener that is skipped (and dropped) once `owner` is destroyed.
  int add_listener(const Object& owner, Fn fn) { return add(owner.lifetime(), std::move(fn)); }
  /// Wires a behaviour method registered in its method table, as content wires buttons to their
  /// targets. An unknown name logs an error and wires nothing (returns -1).
  int add_listener(Behaviour& target, std::string_view method) requires(sizeof...(Args) == 0) {
    if (!target.methods().find(method)) {
      log().error("Cannot wire '" + std::string(method) + "': " + target.type_name() + " of '" +
                  target.game_object().name() + "' has no such method");
      return -1;
    }
    Ref<Behaviour> ref(target);
    return add(target.lifetime(), [ref, name = std::string(method)] {
      if (ref) ref->call_method(name);
    });
  }
  /// Removes one listener.
  void remove_listener(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  /// Removes every listener.
  void remove_all_listeners() { entries_.clear(); }
  /// Number of listeners whose owners are alive.
  int listener_count() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live(); }));
  }
  /// Calls every listener in the order they were added. Listeners added or removed meanwhile take
  /// effect at the next call.
  void invoke(Args... args) {
    std::erase_if(entries_, [](const Entry& e) { return !e.live(); });
    const auto entries = entries_;
    for (const Entry& e : entries)
      if (e.live()) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Lifetime> owner;  // null: not owned
    Fn fn;
    bool live() const { return !owner || owner->alive; }
  };
  int add(std::shared_ptr<Lifetime> owner, Fn fn) {
    entries_.push_back({next_id_, std::move(owner), std::move(fn)});
    return next_id_++;
  }

  std::vector<Entry> entries_;
  int next_id_ = 1;
};

}  // namespace engine
