/*
 * Keeps the mesh renderer listed in the scene's Renderables from on_enable to on_disable, which
 * tolerates a missing service.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/renderables.h"
#include "engine/scene/scene.h"

namespace engine {

void MeshRenderer::on_enable() {
  scene().service<Renderables>().add(*this);
}

void MeshRenderer::on_disable() {
  if (auto* r = scene().find_service<Renderables>()) r->remove(*this);
}

}  // namespace engine
