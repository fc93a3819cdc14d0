#pragma once
// The scene: owns every scene object, wakes them, runs the frame loop, the delayed calls and the
// deferred destructions, and hosts the services (physics, UI events, animation, rendering).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/main_thread_queue.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene_service.h"

namespace engine {

/// A scene and its frame loop. Headless unless a service draws.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // -- building
  /// Creates an empty, active object under `parent` (null: at the root), as the last child.
  GameObject& create_object(std::string name, Transform* parent = nullptr);
  /// Builds `tmpl` and places it under `parent` keeping the template's local pose, then wakes it
  /// (awake and on_enable run before this returns).
  GameObject& instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
  /// Builds `tmpl` at a world pose (under `parent`, or at the root) and wakes it.
  GameObject& instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  /// Wakes everything built so far, in hierarchy order. The first tick does this by itself.
  void load();
  /// Whether `load` has run.
  bool loaded() const { return loaded_; }

  // -- destruction
  /// Destroys the object (and everything below it) at the end of the current frame tick.
  void destroy(GameObject& object, float delay = 0);
  /// Removes a component at the end of the current frame tick.
  void destroy(Component& component);
  /// Destroys every root object not kept across loads, now (scene change).
  void unload_objects();

  // -- frame loop
  /// One frame tick of `dt` seconds (clamped to the maximum delta).
  void tick(float dt);
  /// Stops (or restarts) game time. A paused tick runs the starts, the main-thread queue, the
  /// services' events, and the update, late_update and animation of the behaviours that run while
  /// paused, then draws and destroys; no fixed step, physics, other behaviour or delayed call
  /// runs, and game time stands still (only `Time::real_time` goes on).
  void set_paused(bool paused) { paused_ = paused; }
  /// Whether game time is stopped.
  bool paused() const { return paused_; }
  /// The scene clock.
  const Time& time() const { return time_; }
  /// The clock, for tests and benchmarks that change the fixed step.
  Time& mutable_time() { return time_; }
  /// Work from other threads, handled in the event step of the next tick.
  MainThreadQueue& main_thread_queue() { return main_queue_; }

  // -- lookups
  /// The root objects in sibling order.
  const std::vector<Transform*>& roots() const { return roots_; }
  /// The first active object (depth-first over the roots) called `name`, or one at a '/' path.
  GameObject* find(std::string_view name_or_path) const;
  /// The first active object with `tag`, or null.
  GameObject* find_with_tag(std::string_view tag) const;
  /// Every active object with `tag`, in hierarchy order.
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  /// The first T in the scene in hierarchy order.
  template <typename T>
  T* find_object_of_type(bool include_inactive = false) const {
    for (Transform* r : roots_)
      if (T* t = r->game_object().get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }

  // -- services
  /// The service of type T, created on first use with `T(Scene&)`.
  template <typename T>
  T& service() {
    const std::size_t slot = service_slot<T>();
    if (slot < service_slots_.size() && service_slots_[slot])
      return static_cast<T&>(*service_slots_[slot]);
    auto made = std::make_unique<T>(*this);
    T& ref = *made;
    services_.push_back(std::move(made));
    if (slot >= service_slots_.size()) service_slots_.resize(slot + 1, nullptr);
    service_slots_[slot] = &ref;
    return ref;
  }
  /// The service of type T if it exists.
  template <typename T>
  T* find_service() const {
    const std::size_t slot = service_slot<T>();
    return slot < service_slots_.size() ? static_cast<T*>(service_slots_[slot]) : nullptr;
  }

  // -- delayed calls (Behaviour::invoke forwards here)
  void schedule(Behaviour& b, std::string_view method, float delay, float rate);
  void cancel(const Behaviour& b, std::string_view method = {});
  bool is_scheduled(const Behaviour& b, std::string_view method) const;
  /// Number of pending delayed calls (diagnostics).
  std::size_t pending_call_count() const;

  /// The scene that ticked last (or was created last): what singletons and static helpers see.
  static Scene* current() { return current_; }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class Transform;

  struct PendingCall {
    Behaviour* target;
    std::shared_ptr<Lifetime> life;
    std::string_view method;  // the name as the target's method table keeps it
    double due;
    float rate;  // < 0: one-shot
    std::uint64_t seq;
    bool cancelled = false;
  };
  struct PendingStart {
    Behaviour* target;
    std::shared_ptr<Lifetime> life;
  };
  struct PendingDestroy {
    Object* target;
    std::shared_ptr<Lifetime> life;
    double due;
  };

  void on_component_added(GameObject& go, Component& c);
  void wake_subtree(GameObject& root);
  void activation_changed(GameObject& root, bool now_active);
  void enable_behaviour(Behaviour& b);
  void disable_behaviour(Behaviour& b);
  void run_starts();
  void tick_paused(float dt);
  void run_fixed_updates();
  void run_delayed_calls();
  void run_destroys();
  void destroy_now(GameObject& go);
  void destroy_component_now(Component& c);
  void collect_subtree(GameObject& root, std::vector<GameObject*>& out) const;
  /// The lists a wake or a deactivation walks: kept between calls, one pair per nesting depth
  /// (a behaviour enabled or disabled on the way may wake or deactivate another subtree), so a
  /// character coming back to its checkpoint allocates nothing here.
  struct SubtreeLists {
    std::vector<GameObject*> objects;
    std::vector<std::shared_ptr<Lifetime>> lives;
  };
  class SubtreeLease;
  std::vector<std::unique_ptr<SubtreeLists>> subtree_lists_;
  std::size_t subtree_depth_ = 0;

  /// The behaviours one frame pass visits: those started, enabled, active and not destroyed whose
  /// class overrides the pass, in wake order. Patched as behaviours start, are enabled, disabled
  /// or destroyed; `version` counts the patches so that a pass can carry on after a patch.
  struct TickList {
    std::vector<Behaviour*> items;
    std::uint64_t version = 0;
  };
  static constexpr int kTickListCount = 3;
  /// Lists `b` in its passes (it has just become ticking) / takes it out of them.
  void list_ticking(Behaviour& b);
  void unlist_ticking(Behaviour& b);
  /// Calls `fn` for each behaviour of `list` in wake order. A behaviour listed during the pass
  /// after the current one is visited, one taken out before its turn is not; one woken during the
  /// pass waits for the next pass.
  template <typename Fn>
  void run_pass(TickList& list, Fn&& fn);
  TickList tick_lists_[kTickListCount];  // fixed update, update, late update
  std::uint64_t wake_count_ = 0;

  bool paused_ = false;
  Time time_;
  bool loaded_ = false;
  int building_ = 0;  // > 0 while a template builds: new objects stay asleep
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<PendingStart> starts_;
  std::vector<PendingCall> calls_;
  std::vector<PendingDestroy> destroys_;
  std::uint64_t call_seq_ = 0;
  std::vector<std::unique_ptr<SceneService>> services_;
  /// The services by the slot of their type (`service_slot`): a lookup is an index, not a hash
  /// of the type's name, which the behaviours that ask for physics every step paid for.
  std::vector<SceneService*> service_slots_;
  /// A number of its own for each service type, the same in every scene.
  static std::size_t next_service_slot();
  template <typename T>
  static std::size_t service_slot() {
    static const std::size_t slot = next_service_slot();
    return slot;
  }
  MainThreadQueue main_queue_;
  static inline Scene* current_ = nullptr;
};

}  // namespace engine
