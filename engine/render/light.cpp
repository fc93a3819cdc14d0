/*
 * Keeps the light listed in the scene's Renderables while enabled.
 */
#include "engine/render/light.h"

#include "engine/render/renderables.h"
#include "engine/scene/scene.h"

namespace engine {

Vec3 Light::direction() const {
  return normalized(transform().forward());
}

void Light::on_enable() {
  scene().service<Renderables>().add(*this);
}

void Light::on_disable() {
  // Unlike on_enable, this copes with a scene that has no Renderables.
  if (auto* r = scene().find_service<Renderables>()) r->remove(*this);
}

}  // namespace engine
