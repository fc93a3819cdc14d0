#pragma once
// A behaviour: a component with an enabled flag, lifecycle calls, frame calls, contact calls and
// delayed calls by method name.

#include <string>
#include <string_view>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/component.h"
#include "engine/scene/method_table.h"

namespace engine {

class Collider;
struct Collision;

/// Base of the game's behaviours and of the engine's components that need the lifecycle.
class Behaviour : public Component {
 public:
  /// The behaviour's own enabled flag.
  bool enabled() const { return enabled_; }
  /// Enables or disables; on_enable/on_disable run when the effective state changes.
  void set_enabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  bool is_active_and_enabled() const;

  // -- delayed calls by method name
  /// Calls the method registered as `method` after `delay` seconds of game time.
  void invoke(std::string_view method, float delay);
  /// Calls `method` after `delay` seconds and then every `rate` seconds.
  void invoke_repeating(std::string_view method, float delay, float rate);
  /// Drops every pending delayed call of this behaviour.
  void cancel_invoke();
  /// Drops the pending delayed calls of `method`.
  void cancel_invoke(std::string_view method);
  /// Whether a delayed call of `method` is pending.
  bool is_invoking(std::string_view method) const;
  /// Calls a registered method now; logs an error and returns false for an unknown name.
  bool call_method(std::string_view method);
  /// The names this behaviour can be called by.
  virtual const MethodTable& methods() const;
  /// The class name, for log lines.
  std::string type_name() const;

  // -- lifecycle, called by the scene
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void late_update() {}

  // -- contacts, called by the physics world after each step
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_trigger_stay(Collider& /*other*/) {}
  virtual void on_trigger_exit(Collider& /*other*/) {}
  virtual void on_collision_enter(const Collision& /*collision*/) {}
  virtual void on_collision_exit(const Collision& /*collision*/) {}

  /// Whether update, late_update and animation run while the scene is paused (a pause menu, the
  /// panels it opens). Off for everything else, so a paused game stands still.
  bool runs_while_paused() const { return runs_while_paused_; }
  /// Lets the behaviour run (or not) while the scene is paused.
  void set_runs_while_paused(bool runs) { runs_while_paused_ = runs; }

  /// Whether awake has run.
  bool awoken() const { return awoken_; }
  /// Whether start has run.
  bool started() const { return started_; }

 protected:
  /// The scene clock (frame delta, fixed delta, game time).
  const Time& time() const;
  /// The game's random source.
  Random& random() const { return engine::random(); }

 private:
  friend class Scene;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;  // on_enable has run without a matching on_disable
  bool started_ = false;
  bool start_queued_ = false;
  bool runs_while_paused_ = false;
  bool destroyed_called_ = false;
};

}  // namespace engine
