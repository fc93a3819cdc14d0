#pragma once
// An object template: a recipe that builds a scene object (with children and components) that
// the scene then wakes, the way a prefab is instantiated.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Scene;

/// Builds one object hierarchy at the scene root, not yet awake; `Scene::instantiate` places
/// and wakes it.
class ObjectTemplate {
 public:
  using Builder = std::function<GameObject&(Scene&)>;
  ObjectTemplate(std::string name, Builder builder)
      : name_(std::move(name)), builder_(std::move(builder)) {}
  const std::string& name() const { return name_; }
  /// Runs the builder; use `Scene::instantiate` rather than this.
  GameObject& build(Scene& scene) const { return builder_(scene); }

 private:
  std::string name_;
  Builder builder_;
};

/// How behaviours hold a template (content owns it; the reference keeps it alive).
using TemplateRef = std::shared_ptr<const ObjectTemplate>;

}  // namespace engine
