#pragma once
// A component: a piece of a scene object (its transform, a collider, a behaviour …).

#include "engine/scene/object.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

/// Base of every component. It belongs to exactly one scene object for its whole life.
class Component : public Object {
 public:
  /// The scene object this component is on.
  GameObject& game_object() const { return *owner_; }
  /// The transform of that scene object.
  Transform& transform() const;
  /// The scene the object lives in.
  Scene& scene() const;

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

}  // namespace engine
