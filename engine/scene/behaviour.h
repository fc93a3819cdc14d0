#pragma once
// A behaviour: a component with an enabled flag, lifecycle calls, frame calls, contact calls and
// delayed calls by method name.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/component.h"
#include "engine/scene/method_table.h"

namespace engine {

class Collider;
struct Collision;

/// The frame passes a behaviour can take part in: bits of `Behaviour::tick_phases()`.
enum TickPhase : std::uint8_t {
  kFixedUpdatePhase = 1,
  kUpdatePhase = 2,
  kLateUpdatePhase = 4,
  kAllTickPhases = 7,
};

/// The contact calls a behaviour can take: bits of `Behaviour::contact_kinds()`.
enum ContactKind : std::uint8_t {
  kTriggerContacts = 1,    // on_trigger_enter, on_trigger_stay, on_trigger_exit
  kCollisionContacts = 2,  // on_collision_enter, on_collision_exit
  kAllContactKinds = 3,
};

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

  /// The frame passes this behaviour's class overrides (all of them unless it was added through
  /// `GameObject::add_component`, which works them out from the class): the scene lists it only
  /// in those, so a pass never visits a behaviour that has nothing to do in it.
  std::uint8_t tick_phases() const { return tick_phases_; }
  /// The passes class T overrides, worked out at compile time: a class that declares its own
  /// `update` (or inherits one from a class between it and Behaviour) takes part in that pass.
  template <typename T>
  static constexpr std::uint8_t phases_overridden_by() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    std::uint8_t phases = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixed_update), void (Behaviour::*)()>)
      phases |= kFixedUpdatePhase;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>)
      phases |= kUpdatePhase;
    if constexpr (!std::is_same_v<decltype(&T::late_update), void (Behaviour::*)()>)
      phases |= kLateUpdatePhase;
    return phases;
  }
  /// The contact calls class T overrides (worked out as for the passes): the physics world tells
  /// an object's behaviours of a contact only when one of them handles its kind.
  std::uint8_t contact_kinds() const { return contact_kinds_; }
  template <typename T>
  static constexpr std::uint8_t contacts_overridden_by() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    std::uint8_t kinds = 0;
    using OnTrigger = void (Behaviour::*)(Collider&);
    using OnCollision = void (Behaviour::*)(const Collision&);
    if constexpr (!std::is_same_v<decltype(&T::on_trigger_enter), OnTrigger> ||
                  !std::is_same_v<decltype(&T::on_trigger_stay), OnTrigger> ||
                  !std::is_same_v<decltype(&T::on_trigger_exit), OnTrigger>)
      kinds |= kTriggerContacts;
    if constexpr (!std::is_same_v<decltype(&T::on_collision_enter), OnCollision> ||
                  !std::is_same_v<decltype(&T::on_collision_exit), OnCollision>)
      kinds |= kCollisionContacts;
    return kinds;
  }

 protected:
  /// The scene clock (frame delta, fixed delta, game time).
  const Time& time() const;
  /// The game's random source.
  Random& random() const { return engine::random(); }

 private:
  friend class Scene;
  friend class GameObject;
  template <typename T>
  static void note_tick_phases(T& b) {
    static_cast<Behaviour&>(b).tick_phases_ = phases_overridden_by<T>();
    static_cast<Behaviour&>(b).contact_kinds_ = contacts_overridden_by<T>();
  }
  std::uint64_t wake_seq_ = 0;  // its place in the wake order (1, 2, … once awake)
  std::uint8_t tick_phases_ = kAllTickPhases;
  std::uint8_t contact_kinds_ = kAllContactKinds;
  bool listed_ = false;  // in the scene's lists of its passes (started, enabled, not destroyed)
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;  // on_enable has run without a matching on_disable
  bool started_ = false;
  bool start_queued_ = false;
  bool runs_while_paused_ = false;
  bool destroyed_called_ = false;
};

}  // namespace engine
