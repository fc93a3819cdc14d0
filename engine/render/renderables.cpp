/*
 * Keeps one list of references per kind of component and turns it into plain pointers on request.
 * Adding and removing edit only the reference lists; a query filters its list into a scratch
 * vector of the same kind, so asking for lights leaves an earlier mesh result intact.
 */
#include "engine/render/renderables.h"

#include <algorithm>

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"

namespace engine {

template <typename T>
const std::vector<T*>& Renderables::live(const std::vector<Ref<T>>& list, std::vector<T*>& out) {
  out.clear();
  // The null test comes first because the second test dereferences the reference. Entries skipped
  // here stay listed and can show up in a later call.
  for (const Ref<T>& r : list)
    if (r && r->is_active_and_enabled()) out.push_back(r.get());
  return out;
}

template <typename T>
void Renderables::add_to(std::vector<Ref<T>>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.emplace_back(item);
}

template <typename T>
void Renderables::remove_from(std::vector<Ref<T>>& list, T& item) {
  // Empty references are swept out along with the item, and an item that was never added is no
  // error.
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

void Renderables::add(MeshRenderer& mesh) {
  add_to(meshes_, mesh);
}
void Renderables::add(Light& light) {
  add_to(lights_, light);
}
void Renderables::add(ParticleEffect& effect) {
  add_to(effects_, effect);
}
void Renderables::remove(MeshRenderer& mesh) {
  remove_from(meshes_, mesh);
}
void Renderables::remove(Light& light) {
  remove_from(lights_, light);
}
void Renderables::remove(ParticleEffect& effect) {
  remove_from(effects_, effect);
}

const std::vector<MeshRenderer*>& Renderables::meshes() const {
  return live(meshes_, live_meshes_);
}
const std::vector<Light*>& Renderables::lights() const {
  return live(lights_, live_lights_);
}
const std::vector<ParticleEffect*>& Renderables::particle_effects() const {
  return live(effects_, live_effects_);
}

}  // namespace engine
