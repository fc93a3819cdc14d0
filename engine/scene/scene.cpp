/*
 * Runs the life of a scene's objects: creates and wakes them, ticks their behaviours in a fixed
 * frame order and tears them down. Creation and activation lead to enable_behaviour, which calls
 * awake and on_enable and queues the start; run_starts then puts the behaviour in the tick lists
 * that run_pass walks in wake order. Delayed calls and destructions wait in lists that tick works
 * off by due time. Handlers may change the scene while a loop is running, so many loops here
 * index, copy or hold lifetimes instead of keeping iterators.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"

namespace engine {

namespace {
// Slack for comparing summed times: ten additions of 0.1 give 0.9999999999999999, and without it a
// call due at 1.0 would slip to the next frame.
constexpr double kTimeEpsilon = 1e-7;
}

// Hands out 0, 1, 2 and so on from one counter shared by all scenes. Relaxed order is enough, as
// only the uniqueness of the number matters.
std::size_t Scene::next_service_slot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Scene::Scene() {
  current_ = this;
}

Scene::~Scene() {
  // Tear down like an unload: every behaviour is disabled and told it is destroyed while the whole
  // scene still exists, then services go (they may still look at components), then the objects.
  std::vector<GameObject*> all;
  for (Transform* r : roots_) collect_subtree(r->game_object(), all);
  // Two separate passes, so no on_destroy runs before the enabled behaviours of the whole scene
  // have had their on_disable.
  for (GameObject* go : all)
    for (auto& c : go->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) disable_behaviour(*b);
  for (GameObject* go : all)
    for (auto& c : go->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_ && !b->destroyed_called_) {
        // Set before the call: enable_behaviour refuses a behaviour with this flag, so on_destroy
        // cannot bring it back.
        b->destroyed_called_ = true;
        b->on_destroy();
      }
  for (auto& go : objects_) {
    go->mark_destroyed();
    go->transform_->mark_destroyed();
    for (auto& c : go->components_) c->mark_destroyed();
  }
  services_.clear();
  service_slots_.clear();
  roots_.clear();
  objects_.clear();
  // Another scene may have taken over current_ since; it must then stay in place.
  if (current_ == this) current_ = nullptr;
}

GameObject& Scene::create_object(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *go;
  objects_.push_back(std::move(go));
  Transform& t = ref.transform();
  if (parent) {
    t.parent_ = parent;
    parent->children_.push_back(&t);
    // A new object assumes it is active; under an inactive parent this corrects the cached state
    // before any component is added.
    ref.refresh_active_in_hierarchy();
  } else {
    roots_.push_back(&t);
  }
  // While a template is being built, or under a parent not yet woken, the object stays unloaded
  // and its components wait for wake_subtree. Otherwise they wake as they are added.
  ref.loaded_ = loaded_ && building_ == 0 && (!parent || parent->game_object().loaded_);
  return ref;
}

// Objects the builder creates stay asleep while building_ is above zero. They are woken after
// parenting, so awake sees the finished hierarchy; in a scene not yet loaded, load does it later.
GameObject& Scene::instantiate(const ObjectTemplate& tmpl, Transform* parent) {
  ++building_;
  GameObject& go = tmpl.build(*this);
  --building_;
  if (parent) go.transform().set_parent(parent, false);
  if (loaded_) wake_subtree(go);
  return go;
}

GameObject& Scene::instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation,
                               Transform* parent) {
  ++building_;
  GameObject& go = tmpl.build(*this);
  --building_;
  if (parent) go.transform().set_parent(parent, false);
  // Set after parenting and before waking, so awake already reads the final pose.
  go.transform().set_position_and_rotation(position, rotation);
  if (loaded_) wake_subtree(go);
  return go;
}

void Scene::load() {
  if (loaded_) return;
  // Set first, so root objects that an awake handler creates count as loaded and wake by
  // themselves; the copied list below does not hold them.
  loaded_ = true;
  const auto roots = roots_;
  for (Transform* r : roots)
    if (r->alive()) wake_subtree(r->game_object());
}

// Parents come before their children, which fixes the order of waking and teardown.
void Scene::collect_subtree(GameObject& root, std::vector<GameObject*>& out) const {
  out.push_back(&root);
  for (Transform* c : root.transform().children()) collect_subtree(c->game_object(), out);
}

/// Borrows the lists of the current nesting depth for one walk and empties them afterwards.
class Scene::SubtreeLease {
 public:
  // Walks nest when a handler activates or instantiates something, so each depth has its own
  // lists. They are held by pointer, so growing the outer vector does not move the lists an outer
  // walk is using.
  explicit SubtreeLease(Scene& scene) : scene_(scene) {
    if (scene.subtree_depth_ == scene.subtree_lists_.size())
      scene.subtree_lists_.push_back(std::make_unique<SubtreeLists>());
    lists_ = scene.subtree_lists_[scene.subtree_depth_++].get();
  }
  ~SubtreeLease() {
    lists_->objects.clear();
    lists_->lives.clear();  // the walk's hold on the lifetimes ends with it
    --scene_.subtree_depth_;
  }
  SubtreeLease(const SubtreeLease&) = delete;
  SubtreeLease& operator=(const SubtreeLease&) = delete;
  std::vector<GameObject*>& objects() { return lists_->objects; }
  std::vector<std::shared_ptr<Lifetime>>& lives() { return lists_->lives; }

 private:
  Scene& scene_;
  SubtreeLists* lists_;
};

// Works on a snapshot, since awake and on_enable may change the hierarchy. Inactive objects are
// marked loaded too, so that a later set_active on them reaches the scene.
void Scene::wake_subtree(GameObject& root) {
  SubtreeLease lease(*this);
  std::vector<GameObject*>& objs = lease.objects();
  collect_subtree(root, objs);
  std::vector<std::shared_ptr<Lifetime>>& lives = lease.lives();
  for (GameObject* g : objs) {
    g->loaded_ = true;
    lives.push_back(g->lifetime());
  }
  for (std::size_t i = 0; i < objs.size(); ++i) {
    // The lifetime is checked before the object is touched. One that a handler has deactivated is
    // left for its next activation.
    if (!lives[i]->alive || !objs[i]->active_in_hierarchy()) continue;
    GameObject& g = *objs[i];
    // Indexed because a handler may add components. One that on_component_added has already woken
    // is met again here, and its flags make enable_behaviour do nothing.
    for (std::size_t k = 0; k < g.components_.size(); ++k)
      if (auto* b = dynamic_cast<Behaviour*>(g.components_[k].get())) {
        enable_behaviour(*b);
        if (!lives[i]->alive || !g.active_in_hierarchy()) break;
      }
  }
}

void Scene::on_component_added(GameObject& go, Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (b && go.loaded_ && go.active_in_hierarchy()) enable_behaviour(*b);
}

void Scene::activation_changed(GameObject& root, bool now_active) {
  if (now_active) {
    wake_subtree(root);
    return;
  }
  SubtreeLease lease(*this);
  std::vector<GameObject*>& objs = lease.objects();
  collect_subtree(root, objs);
  std::vector<std::shared_ptr<Lifetime>>& lives = lease.lives();
  for (GameObject* g : objs) lives.push_back(g->lifetime());
  for (std::size_t i = 0; i < objs.size(); ++i) {
    // An on_disable handler may have switched an object back on; it is then left alone.
    if (!lives[i]->alive || objs[i]->active_in_hierarchy()) continue;
    GameObject& g = *objs[i];
    for (std::size_t k = 0; k < g.components_.size(); ++k)
      if (auto* b = dynamic_cast<Behaviour*>(g.components_[k].get())) disable_behaviour(*b);
  }
}

// The first call runs awake even when the behaviour's own enabled_ is off; on_enable follows only
// when it is on. Each flag is set before its handler runs, so re-entering here does not repeat the
// call.
void Scene::enable_behaviour(Behaviour& b) {
  if (!b.alive() || b.destroyed_called_) return;
  GameObject& go = b.game_object();
  if (!b.awoken_) {
    b.awoken_ = true;
    // Given at the first wake, so a behaviour that is disabled and enabled again returns to its
    // old place in the tick order.
    b.wake_seq_ = ++wake_count_;
    b.awake();
    if (!b.alive() || !go.active_in_hierarchy()) return;
  }
  if (b.enabled_ && !b.enable_called_) {
    b.enable_called_ = true;
    // A behaviour that has started rejoins the lists here; a new one is listed by run_starts.
    // Listing comes before on_enable, so a handler that disables the behaviour takes it off again.
    if (b.started_) list_ticking(b);
    b.on_enable();
    // One entry serves several toggles before the start pass. If the behaviour is off by then,
    // run_starts drops the entry and the next enable queues a new one.
    if (!b.started_ && !b.start_queued_) {
      b.start_queued_ = true;
      starts_.push_back({&b, b.lifetime()});
    }
  }
}

// enable_called_ pairs the two handlers: without an on_enable there is no on_disable. It is
// cleared first, so disabling again from on_disable does nothing.
void Scene::disable_behaviour(Behaviour& b) {
  if (!b.enable_called_) return;
  b.enable_called_ = false;
  unlist_ticking(b);
  b.on_disable();
}

void Scene::run_starts() {
  // Starts requested by other starts (an object instantiated in start) run in the same pass.
  for (std::size_t i = 0; i < starts_.size(); ++i) {
    // A copy, because start can push to starts_ and move its storage.
    auto [b, life] = starts_[i];
    if (!life->alive || b->started_) continue;
    b->start_queued_ = false;
    if (!b->enable_called_) continue;  // queued again when it is next enabled
    b->started_ = true;
    list_ticking(*b);
    b->start();
  }
  starts_.clear();
}

// Inserts by wake number into each list whose bit is set in tick_phases_: with 2 and 7 listed, 4
// goes between them. The raised version tells a running run_pass that its index may be stale.
void Scene::list_ticking(Behaviour& b) {
  if (b.listed_) return;
  b.listed_ = true;
  for (int p = 0; p < kTickListCount; ++p) {
    if (!(b.tick_phases_ & (1u << p))) continue;
    TickList& list = tick_lists_[p];
    auto at = std::upper_bound(
        list.items.begin(), list.items.end(), b.wake_seq_,
        [](std::uint64_t seq, const Behaviour* other) { return seq < other->wake_seq_; });
    list.items.insert(at, &b);
    ++list.version;
  }
}

// Wake numbers are unique, so the lower bound is the behaviour itself if it is in the list.
// tick_phases_ must be the same as when it was listed, or an entry would stay behind.
void Scene::unlist_ticking(Behaviour& b) {
  if (!b.listed_) return;
  b.listed_ = false;
  for (int p = 0; p < kTickListCount; ++p) {
    if (!(b.tick_phases_ & (1u << p))) continue;
    TickList& list = tick_lists_[p];
    auto at = std::lower_bound(
        list.items.begin(), list.items.end(), b.wake_seq_,
        [](const Behaviour* other, std::uint64_t seq) { return other->wake_seq_ < seq; });
    if (at != list.items.end() && *at == &b) {
      list.items.erase(at);
      ++list.version;
    }
  }
}

// Calls fn on the listed behaviours that had woken when the pass began. After a version change the
// position is searched again: with 3, 5, 8 listed and 3 removed while 5 runs, the next index would
// be past the end, but the first number above 5 still leads to 8.
template <typename Fn>
void Scene::run_pass(TickList& list, Fn&& fn) {
  const std::uint64_t last_woken = wake_count_;
  std::uint64_t version = list.version;
  for (std::size_t i = 0; i < list.items.size();) {
    Behaviour* b = list.items[i];
    // Read before fn, so the behaviour need not be touched again afterwards.
    const std::uint64_t seq = b->wake_seq_;
    if (seq > last_woken) break;  // the list is in wake order: the rest woke during the pass
    fn(*b);
    if (list.version == version) {
      ++i;
      continue;
    }
    // Patched under us: carry on with the first behaviour that woke after this one.
    version = list.version;
    i = static_cast<std::size_t>(std::upper_bound(list.items.begin(), list.items.end(), seq,
                                                  [](std::uint64_t s, const Behaviour* other) {
                                                    return s < other->wake_seq_;
                                                  }) -
                                 list.items.begin());
  }
}

// Takes whole steps out of the accumulated time and leaves the rest for later frames: with a step
// of 0.02 and 0.05 accumulated, two steps run and 0.01 stays. Services step after the behaviours,
// so they see what fixed_update has just set.
void Scene::run_fixed_updates() {
  const double fixed = time_.fixed_delta_time_;
  time_.in_fixed_step_ = true;
  while (time_.accumulator_ + kTimeEpsilon >= fixed) {
    time_.accumulator_ -= fixed;
    time_.fixed_time_ += fixed;
    run_pass(tick_lists_[0], [](Behaviour& b) { b.fixed_update(); });
    for (std::size_t i = 0; i < services_.size(); ++i)
      services_[i]->fixed_step(static_cast<float>(fixed));
  }
  time_.in_fixed_step_ = false;
}

void Scene::tick(float dt) {
  current_ = this;
  if (!loaded_) load();
  if (!(dt >= 0)) dt = 0;  // also catches NaN
  // The cap bounds the fixed steps a long stall can cause: with a cap of 0.1 and a step of 0.02, a
  // stall of ten seconds adds about five steps, not 500.
  dt = std::min(dt, time_.maximum_delta_time_);
  time_.unscaled_delta_time_ = dt;
  time_.real_time_ += dt;
  if (paused_) {
    tick_paused(dt);
    return;
  }
  time_.delta_time_ = dt;
  time_.time_ += dt;
  time_.accumulator_ += dt;
  ++time_.frame_count_;

  // Starts come first, so a behaviour started here gets its updates in this same frame; one
  // enabled later in the frame waits for the next tick.
  run_starts();         // 1
  run_fixed_updates();  // 2
  main_queue_.drain();  // 3
  // Indexed, like the service loops below, so a service added by a handler does not invalidate the
  // walk.
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->process_events();
  run_pass(tick_lists_[1], [](Behaviour& b) { b.update(); });                    // 4
  run_delayed_calls();                                                           // 5
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->animate(dt);  // 6
  run_pass(tick_lists_[2], [](Behaviour& b) { b.late_update(); });               // 7
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->render();     // 8
  run_destroys();                                                                // 9
}

// Real time and the frame count go on, while time_ and the accumulator stand still. So there are
// no fixed steps or delayed calls, and destructions still waiting for their time keep waiting.
void Scene::tick_paused(float dt) {
  time_.delta_time_ = 0;
  ++time_.frame_count_;
  run_starts();
  main_queue_.drain();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->process_events();
  run_pass(tick_lists_[1], [](Behaviour& b) {
    if (b.runs_while_paused()) b.update();
  });
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->animate_paused(dt);
  run_pass(tick_lists_[2], [](Behaviour& b) {
    if (b.runs_while_paused()) b.late_update();
  });
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->render();
  run_destroys();
}

// ---------------------------------------------------------------- delayed calls

void Scene::schedule(Behaviour& b, std::string_view method, float delay, float rate) {
  const std::string_view name = b.methods().stored_name(method);
  if (name.empty()) {
    log().error("Trying to invoke '" + std::string(method) + "' on " + b.type_name() + " of '" +
                b.game_object().name() + "', which has no such method");
    return;
  }
  // The stored name is kept, as the caller's view may not outlive this call. A negative rate means
  // a single run; the sequence number breaks ties and finds the entry again later.
  calls_.push_back(
      {&b, b.lifetime(), name, time_.time_precise() + std::max(delay, 0.0f), rate, call_seq_++});
}

// Only marks entries, because a delayed call may cancel others while run_delayed_calls works on
// the list; that function removes them at its end. An empty method name cancels all calls of the
// behaviour.
void Scene::cancel(const Behaviour& b, std::string_view method) {
  for (auto& c : calls_)
    if (c.target == &b && (method.empty() || c.method == method)) c.cancelled = true;
}

bool Scene::is_scheduled(const Behaviour& b, std::string_view method) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const PendingCall& c) {
    return !c.cancelled && c.life->alive && c.target == &b &&
           (method.empty() || c.method == method);
  });
}

std::size_t Scene::pending_call_count() const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(),
                    [](const PendingCall& c) { return !c.cancelled && c.life->alive; }));
}

void Scene::run_delayed_calls() {
  const double now = time_.time_;
  struct Due {
    double due;
    std::uint64_t seq;
  };
  // One buffer for every frame (no allocation once it is big enough); a scene ticked from inside
  // a delayed call gets a buffer of its own.
  static std::vector<Due> shared_due;
  static bool shared_in_use = false;
  std::vector<Due> own_due;
  const bool nested = shared_in_use;
  std::vector<Due>& due = nested ? own_due : shared_due;
  due.clear();
  // Frees the shared buffer on every way out, exceptions included. A nested run must not do so, as
  // the outer one is still reading it.
  struct Release {
    bool active;
    ~Release() {
      if (active) shared_in_use = false;
    }
  } release{!nested};
  shared_in_use = true;
  // Entries are picked before any call runs, so a method that schedules itself again with no delay
  // waits for the next run instead of looping here.
  for (const auto& c : calls_)
    if (!c.cancelled && c.life->alive && c.due <= now + kTimeEpsilon) due.push_back({c.due, c.seq});
  if (!due.empty()) {
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (const Due& d : due) {
      // Look the entry up again: earlier calls may have cancelled it or grown the list.
      auto it = std::find_if(calls_.begin(), calls_.end(),
                             [&](const PendingCall& c) { return c.seq == d.seq; });
      if (it == calls_.end() || it->cancelled || !it->life->alive) continue;
      Behaviour* target = it->target;
      const MethodTable::Fn* fn = target->methods().find(it->method);  // before the list can grow
      // Settled before the call, so a method that cancels itself is not overruled. Repeats count
      // from the old due time: due at 1.0 with rate 0.5 and run at 2.2, the call is next due at
      // 1.5 and runs again next frame. The minimum keeps the due time moving at rate 0.
      if (it->rate >= 0)
        it->due += std::max(it->rate, 1e-4f);
      else
        it->cancelled = true;
      if (fn) (*fn)(*target);
    }
  }
  std::erase_if(calls_, [](const PendingCall& c) { return c.cancelled || !c.life->alive; });
}

// ---------------------------------------------------------------- destruction

void Scene::destroy(GameObject& object, float delay) {
  if (!object.alive()) return;
  // An immediate request is flagged at once, though the object stays alive until run_destroys.
  if (delay <= 0) object.destroy_requested_ = true;
  destroys_.push_back({&object, object.lifetime(), time_.time_precise() + std::max(delay, 0.0f)});
}

void Scene::destroy(Component& component) {
  if (!component.alive()) return;
  if (dynamic_cast<Transform*>(&component)) {
    log().error("A transform cannot be removed from '" + component.game_object().name() + "'");
    return;
  }
  destroys_.push_back({&component, component.lifetime(), time_.time_precise()});
}

void Scene::run_destroys() {
  if (destroys_.empty()) return;
  const double now = time_.time_;
  bool freed = false;
  // Destructions requested by on_destroy handlers are carried out in the same pass.
  for (std::size_t i = 0; i < destroys_.size(); ++i) {
    // Copied because handlers may grow destroys_. The lifetime is tested before the pointer is
    // used, so a second request for the same target is dropped here.
    const PendingDestroy d = destroys_[i];
    if (!d.life->alive || d.due > now + kTimeEpsilon) continue;
    if (auto* go = dynamic_cast<GameObject*>(d.target)) {
      destroy_now(*go);
      freed = true;
    } else {
      destroy_component_now(*static_cast<Component*>(d.target));
    }
  }
  // Uses the same time as the loop, so an entry that was not yet due there is kept.
  std::erase_if(destroys_, [now](const PendingDestroy& d) {
    return !d.life->alive || d.due <= now + kTimeEpsilon;
  });
  if (freed) {
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g->alive(); });
  }
}

// Disables the whole subtree, then calls on_destroy, then tells the services, and marks objects
// dead last, so references between them still answer during those calls. Only the root is
// unlinked; links inside the subtree stay until the objects are freed.
void Scene::destroy_now(GameObject& root) {
  if (!root.alive()) return;
  std::vector<GameObject*> objs;
  collect_subtree(root, objs);
  for (GameObject* g : objs)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) disable_behaviour(*b);
  for (GameObject* g : objs)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_ && !b->destroyed_called_) {
        b->destroyed_called_ = true;
        b->on_destroy();
      }
  for (GameObject* g : objs)
    for (auto& s : services_) s->before_destroy(*g);

  Transform& t = root.transform();
  auto& siblings = t.sibling_list();
  siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
  t.parent_ = nullptr;
  root.refresh_active_in_hierarchy();
  for (GameObject* g : objs) {
    g->mark_destroyed();
    g->transform_->mark_destroyed();
    for (auto& c : g->components_) {
      c->mark_destroyed();
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) unlist_ticking(*b);
    }
  }
  // Freed at the end of run_destroys, once no handler of this pass can still be looking at them.
}

// Unlike a scene object, a component is freed right here by the erase, so it must not be used
// after that. The lookup cache holds raw pointers to components and has to be dropped too.
void Scene::destroy_component_now(Component& c) {
  GameObject& go = c.game_object();
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    disable_behaviour(*b);
    if (b->awoken_ && !b->destroyed_called_) {
      b->destroyed_called_ = true;
      b->on_destroy();
    }
    unlist_ticking(*b);
  }
  c.mark_destroyed();
  std::erase_if(go.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
  go.forget_lookups();
}

void Scene::unload_objects() {
  // Copied because destroy_now takes each destroyed root out of the live list.
  const auto roots = roots_;
  for (Transform* r : roots)
    if (r->alive() && !r->game_object().keep_) destroy_now(r->game_object());
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& g) { return !g->alive(); });
}

// ---------------------------------------------------------------- lookups

GameObject* Scene::find(std::string_view name_or_path) const {
  // "Level/Door/Handle" looks for an active root "Level" and asks it for "Door/Handle". If that
  // fails, later roots of the same name are tried too.
  if (const auto slash = name_or_path.find('/'); slash != std::string_view::npos) {
    const std::string_view first = name_or_path.substr(0, slash);
    for (Transform* r : roots_)
      if (r->game_object().name() == first && r->game_object().active_in_hierarchy())
        if (Transform* t = r->find(name_or_path.substr(slash + 1));
            t && t->game_object().active_in_hierarchy())
          return &t->game_object();
    return nullptr;
  }
  GameObject* found = nullptr;
  for (Transform* r : roots_) {
    // Inactive branches are skipped. Returning false ends the walk below this root, and the break
    // ends the search through the others.
    r->game_object().visit_hierarchy(false, [&](const GameObject& g) {
      if (g.name() == name_or_path) found = const_cast<GameObject*>(&g);
      return found == nullptr;
    });
    if (found) break;
  }
  return found;
}

// Collects all matches and takes the first in hierarchy order, so it costs a full walk of the
// active objects.
GameObject* Scene::find_with_tag(std::string_view tag) const {
  auto all = find_all_with_tag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Scene::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (Transform* r : roots_)
    r->game_object().visit_hierarchy(false, [&](const GameObject& g) {
      if (g.tag() == tag) out.push_back(const_cast<GameObject*>(&g));
      return true;
    });
  return out;
}

}  // namespace engine
