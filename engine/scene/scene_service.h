#pragma once
// A service a scene runs at fixed points of its frame (physics world, event system, animation,
// renderer). The scene knows them only through this interface.

namespace engine {

class GameObject;
class Scene;

/// Hooks into a scene's frame; every hook is optional.
class SceneService {
 public:
  explicit SceneService(Scene& scene) : scene_(scene) {}
  SceneService(const SceneService&) = delete;
  SceneService& operator=(const SceneService&) = delete;
  virtual ~SceneService() = default;

  /// After the behaviours' fixed_update: advance by one fixed step and report its contacts.
  virtual void fixed_step(float /*dt*/) {}
  /// Step 3 of a frame: deliver queued platform and UI events.
  virtual void process_events() {}
  /// Step 6: advance animation by the frame delta and fire clip events.
  virtual void animate(float /*dt*/) {}
  /// Step 6 of a paused frame: advance only what runs while paused, by the real frame delta.
  virtual void animate_paused(float /*dt*/) {}
  /// Step 8: draw.
  virtual void render() {}
  /// An object is about to be destroyed (its components have had on_disable/on_destroy).
  virtual void before_destroy(GameObject& /*object*/) {}

 protected:
  Scene& scene() const { return scene_; }

 private:
  Scene& scene_;
};

}  // namespace engine
