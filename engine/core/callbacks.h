#pragma once
// Callback types passed between behaviours.

#include <functional>
#include <utility>

namespace engine {

class Object;

/// A parameterless completion notice.
using Callback = std::function<void()>;
/// A callback with one integer.
using CallbackWithInt = std::function<void(int)>;
/// A callback with one object (the caller says what it is).
using CallbackWithParam = std::function<void(Object*)>;

/// A callback registration that runs at most once: `fire` clears it before calling, so the
/// callback may register a new one.
template <typename... Args>
class OneShot {
 public:
  /// Registers `fn`, replacing any earlier registration.
  void set(std::function<void(Args...)> fn) { fn_ = std::move(fn); }
  /// Drops the registration.
  void clear() { fn_ = nullptr; }
  /// Whether a callback is registered.
  explicit operator bool() const { return static_cast<bool>(fn_); }
  /// Calls and clears the registration; does nothing when none is set.
  void fire(Args... args) {
    if (!fn_) return;
    auto fn = std::move(fn_);
    fn_ = nullptr;
    fn(std::forward<Args>(args)...);
  }

 private:
  std::function<void(Args...)> fn_;
};

}  // namespace engine
