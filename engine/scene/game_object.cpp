/*
 * Keeps a scene object's derived state in step with its own flag, its place in the hierarchy and
 * its component list. A change of the own flag recomputes the cached active state downwards and
 * then tells the scene, which wakes or disables behaviours. Attaching a component drops the
 * type-lookup cache, which find_matches refills on demand.
 */
#include "engine/scene/game_object.h"

#include "engine/scene/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(std::make_unique<Transform>()) {
  transform_->owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::refresh_active_in_hierarchy() {
  const Transform* parent = transform_->parent();
  const bool now = active_self_ && (!parent || parent->game_object().active_in_hierarchy_);
  if (now == active_in_hierarchy_) return;  // nothing below changes either
  active_in_hierarchy_ = now;
  for (Transform* c : transform_->children()) c->game_object().refresh_active_in_hierarchy();
}

void GameObject::set_active(bool active) {
  if (active == active_self_) return;
  const bool was = active_in_hierarchy();
  active_self_ = active;
  refresh_active_in_hierarchy();
  const bool now = active_in_hierarchy();
  if (loaded_ && alive() && was != now) scene_->activation_changed(*this, now);
}

void GameObject::set_layer(int layer) {
  if (layer == layer_) return;
  layer_ = layer;
  transform_->notify_watches();
}

void GameObject::attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) contact_kinds_ |= b->contact_kinds();
  Component& ref = *c;
  components_.push_back(std::move(c));
  // Dropped before the scene is told, since a behaviour may wake there and look up other
  // components.
  forget_lookups();
  scene_->on_component_added(*this, ref);
}

GameObject::TypeLookup GameObject::find_matches(const void* type, Cast cast) const {
  for (const TypeLookup& l : type_lookups_)
    if (l.type == type) return l;
  // The matches of one type lie side by side: with 3 already stored, two hits give first 3 and
  // count 2.
  TypeLookup l{type, static_cast<std::uint32_t>(type_matches_.size()), 0};
  for (const auto& c : components_)
    if (void* t = cast(c.get())) {
      type_matches_.push_back({c.get(), t});
      ++l.count;
    }
  type_lookups_.push_back(l);
  return l;
}

void GameObject::forget_lookups() {
  ++lookup_generation_;
  type_lookups_.clear();
  type_matches_.clear();
}

}  // namespace engine
