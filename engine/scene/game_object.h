#pragma once
// A scene object: name, tag, layer, active flag, a transform, and components.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Behaviour;

/// A scene object. Created and destroyed through its scene.
class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  /// The one tag ("Untagged" unless set).
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  /// Whether the tag equals `tag`.
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  /// Layer index into the project's layer table.
  int layer() const { return layer_; }
  /// Changes the layer; whoever watches the transform hears of it (the physics world refilters).
  void set_layer(int layer);

  /// The object's own active flag.
  bool active_self() const { return active_self_; }
  /// Active when it and every ancestor are active (kept up to date as flags and parents change,
  /// so asking costs nothing: every behaviour's `is_active_and_enabled` asks).
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Sets the own flag; behaviours below are enabled or disabled as the hierarchy state changes.
  void set_active(bool active);

  /// Kept when the scene's objects are unloaded (root objects only).
  bool dont_destroy_on_load() const { return keep_; }
  void set_dont_destroy_on_load(bool keep) { keep_ = keep; }

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  /// Adds a component. On a loaded object that is active in the hierarchy a behaviour wakes at
  /// once (awake, on_enable); its start follows before its first tick.
  template <typename T, typename... Args>
  T& add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    if constexpr (requires { T::template phases_overridden_by<T>(); })
      T::template note_tick_phases<T>(ref);
    attach(std::move(c));
    return ref;
  }

  /// The first component of type T on this object, or null.
  template <typename T>
  T* get_component() const {
    if constexpr (std::is_base_of_v<T, Transform>) {
      return transform_.get();
    } else {
      const TypeLookup l = lookup<T>();
      for (std::uint32_t i = l.first; i < l.first + l.count; ++i)
        if (type_matches_[i].component->alive()) return static_cast<T*>(type_matches_[i].as_type);
      return nullptr;
    }
  }
  /// Every component of type T on this object, in the order they were added.
  template <typename T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for_each_component<T>([&](T& t) { out.push_back(&t); });
    return out;
  }
  /// Calls `fn(T&)` for every component of type T on this object (the transform aside, as in
  /// get_components), in the order they were added, without building a list. Components `fn` adds
  /// are visited too.
  template <typename T, typename Fn>
  void for_each_component(Fn&& fn) const {
    TypeLookup l = lookup<T>();
    for (std::uint32_t k = 0; k < l.count; ++k) {
      const TypeMatch m = type_matches_[l.first + k];
      if (!m.component->alive()) continue;
      const std::uint64_t generation = lookup_generation_;
      fn(*static_cast<T*>(m.as_type));
      if (generation != lookup_generation_) l = lookup<T>();  // the list changed under us
    }
  }
  /// The first T on this object or below it, in hierarchy order (a parent before its children,
  /// siblings in order); inactive objects only when asked.
  template <typename T>
  T* get_component_in_children(bool include_inactive = false) const {
    T* found = nullptr;
    visit_hierarchy(include_inactive, [&](const GameObject& g) {
      if (!found) found = g.get_component<T>();
      return found == nullptr;
    });
    return found;
  }
  /// Every T on this object and below it, in hierarchy order.
  template <typename T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    visit_hierarchy(include_inactive, [&](const GameObject& g) {
      g.template for_each_component<T>([&](T& t) { out.push_back(&t); });
      return true;
    });
    return out;
  }
  /// The first T on this object or its ancestors, nearest first.
  template <typename T>
  T* get_component_in_parent() const {
    for (const Transform* t = transform_.get(); t; t = t->parent())
      if (T* c = t->game_object().get_component<T>()) return c;
    return nullptr;
  }

  /// Every component on this object except the transform, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The contact calls (`ContactKind` bits) some behaviour ever added to this object handles: an
  /// object without a handler of a contact's kind need not be walked for it.
  std::uint8_t contact_kinds() const { return contact_kinds_; }

  /// Walks this object and its descendants depth-first; `fn` returns false to stop. Inactive
  /// objects (and what is below them) are skipped unless `include_inactive`.
  template <typename Fn>
  bool visit_hierarchy(bool include_inactive, Fn&& fn) const {
    if (!include_inactive && !active_in_hierarchy()) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_->children())
      if (!c->game_object().visit_hierarchy(include_inactive, fn)) return false;
    return true;
  }

  /// Whether the scene has woken this object (loaded it).
  bool loaded() const { return loaded_; }

 private:
  friend class Scene;
  friend class Transform;
  void attach(std::unique_ptr<Component> c);
  /// Works `active_in_hierarchy_` out again from the own flag and the parent's, and for the
  /// descendants when it changed (after the own flag or the parent changed).
  void refresh_active_in_hierarchy();

  // Component lookups by type are answered from a per-object cache: the first lookup of a type
  // runs dynamic_cast over the components once, later ones only compare a type key. The cache is
  // dropped whenever the component list changes; destroyed components are skipped on the way out.
  /// A component that is a T, and the same object seen as a T.
  struct TypeMatch {
    const Component* component;
    void* as_type;
  };
  /// The cached answer for one type: `count` matches from `first` in `type_matches_`.
  struct TypeLookup {
    const void* type;
    std::uint32_t first;
    std::uint32_t count;
  };
  using Cast = void* (*)(Component*);
  template <typename T>
  static inline constexpr char kTypeKey = 0;  // its address identifies T
  template <typename T>
  static void* cast_to(Component* c) {
    return const_cast<std::remove_cv_t<T>*>(dynamic_cast<T*>(c));
  }
  template <typename T>
  TypeLookup lookup() const {
    return find_matches(&kTypeKey<std::remove_cv_t<T>>, &cast_to<T>);
  }
  /// The components `cast` accepts, worked out once per type key. Indices stay valid while the
  /// component list is unchanged (later lookups only append).
  TypeLookup find_matches(const void* type, Cast cast) const;
  void forget_lookups();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;  // active_self_ of it and every ancestor
  bool keep_ = false;
  bool loaded_ = false;
  bool destroy_requested_ = false;
  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<TypeLookup> type_lookups_;
  mutable std::vector<TypeMatch> type_matches_;
  std::uint64_t lookup_generation_ = 0;  // counts changes of the component list
  std::uint8_t contact_kinds_ = 0;
};

}  // namespace engine
