#pragma once
// The listeners of a UI event (a button's click, a field's value change): functions, functions
// owned by a scene object that stop when it is destroyed, and behaviour methods wired by name
// through the behaviour's method table.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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
  /// Wires a method of a scene object by member pointer, so a wrong name fails to compile instead
  /// of logging at run time; skipped (and dropped) once `target` is destroyed.
  template <typename T, typename Base>
  int add_listener(T& target, void (Base::*method)()) requires(sizeof...(Args) == 0 &&
                                                               std::is_base_of_v<Object, T> &&
                                                               std::is_base_of_v<Base, T>) {
    Ref<T> ref(target);
    return add(target.lifetime(), [ref, method] {
      if (T* t = ref.get()) (t->*method)();
    });
  }
  /// Removes one listener. During a call of the listeners it is still called this time (the
  /// list a call works through is the one it began with) and goes when the call ends.
  void remove_listener(int id) {
    for (auto& e : entries_)
      if (e->id == id && !e->removed) e->removed = ++changes_;
    compact();
  }
  /// Removes every listener (as `remove_listener` does each).
  void remove_all_listeners() {
    for (auto& e : entries_)
      if (!e->removed) e->removed = ++changes_;
    compact();
  }
  /// Number of listeners whose owners are alive.
  int listener_count() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
      return !e->removed && e->owner_alive();
    }));
  }
  /// Calls every listener in the order they were added. Listeners added or removed meanwhile take
  /// effect at the next call. A call allocates nothing: it walks the list in place (its entries
  /// keep their addresses, and none leaves it until the outermost call ends).
  void invoke(Args... args) {
    const std::size_t count = entries_.size();  // those added meanwhile wait for the next call
    const long began = changes_;                // those removed meanwhile are still called
    struct Calling {  // the walk ends (and the list compacts) however the listeners leave
      ListenerList& list;
      explicit Calling(ListenerList& l) : list(l) { ++list.calling_; }
      ~Calling() {
        --list.calling_;
        list.compact();
      }
    } calling(*this);
    for (std::size_t i = 0; i < count; ++i) {
      Entry& e = *entries_[i];
      if ((!e.removed || e.removed > began) && e.owner_alive()) e.fn(args...);
    }
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Lifetime> owner;  // null: not owned
    Fn fn;
    long removed = 0;  // the change that removed it (0: still listed)
    bool owner_alive() const { return !owner || owner->alive; }
  };
  int add(std::shared_ptr<Lifetime> owner, Fn fn) {
    entries_.push_back(std::make_unique<Entry>(Entry{next_id_, std::move(owner), std::move(fn)}));
    return next_id_++;
  }
  /// Drops the removed listeners and those whose owners are gone, unless a call is walking the
  /// list.
  void compact() {
    if (calling_ == 0)
      std::erase_if(entries_, [](const auto& e) { return e->removed || !e->owner_alive(); });
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  int next_id_ = 1;
  long changes_ = 0;  // removals so far
  int calling_ = 0;   // calls of invoke under way (a listener may invoke the list again)
};

}  // namespace engine
