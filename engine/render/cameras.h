#pragma once
// The enabled cameras of a scene, in the order they were enabled, so the main camera is found
// without walking the scene.

#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/scene_service.h"

namespace engine {

class Camera;

/// Registry of the scene's enabled cameras.
class Cameras : public SceneService {
 public:
  explicit Cameras(Scene& scene) : SceneService(scene) {}
  /// Records a camera that became enabled.
  void add(Camera& camera);
  /// Forgets a camera that was disabled.
  void remove(Camera& camera);
  /// The enabled cameras, oldest first.
  std::vector<Camera*> all() const;
  /// The first camera tagged "MainCamera", otherwise the first camera, otherwise null.
  Camera* main() const;
  /// The camera whose picture ends up on screen: cameras draw in ascending depth and each clears
  /// the whole screen, so it is the one of greatest depth (the main one among equals, else the
  /// oldest). Null when none is enabled.
  Camera* drawn_last() const;

 private:
  std::vector<Ref<Camera>> cameras_;
};

}  // namespace engine
