#pragma once
// The enabled mesh renderers, lights and particle effects of a scene, in the order they were
// enabled, so the renderer draws them without walking the whole scene every frame.

#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/scene_service.h"

namespace engine {

class Light;
class MeshRenderer;
class ParticleEffect;

/// Registry of what the renderer draws. Components add themselves when enabled.
class Renderables : public SceneService {
 public:
  explicit Renderables(Scene& scene) : SceneService(scene) {}

  /// Records a component that became enabled (a second add is ignored).
  void add(MeshRenderer& mesh);
  void add(Light& light);
  void add(ParticleEffect& effect);
  /// Forgets a component that was disabled.
  void remove(MeshRenderer& mesh);
  void remove(Light& light);
  void remove(ParticleEffect& effect);

  /// The enabled mesh renderers, oldest first. The list is rebuilt in place by the next call
  /// (no allocation once it has grown), so read it before asking again.
  const std::vector<MeshRenderer*>& meshes() const;
  /// The enabled lights, oldest first (same lifetime as `meshes()`).
  const std::vector<Light*>& lights() const;
  /// The enabled particle effects, oldest first (same lifetime as `meshes()`).
  const std::vector<ParticleEffect*>& particle_effects() const;

 private:
  template <typename T>
  static const std::vector<T*>& live(const std::vector<Ref<T>>& list, std::vector<T*>& out);
  template <typename T>
  static void add_to(std::vector<Ref<T>>& list, T& item);
  template <typename T>
  static void remove_from(std::vector<Ref<T>>& list, T& item);

  std::vector<Ref<MeshRenderer>> meshes_;
  std::vector<Ref<Light>> lights_;
  std::vector<Ref<ParticleEffect>> effects_;
  mutable std::vector<MeshRenderer*> live_meshes_;
  mutable std::vector<Light*> live_lights_;
  mutable std::vector<ParticleEffect*> live_effects_;
};

}  // namespace engine
