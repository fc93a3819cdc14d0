#pragma once
// Shows a primitive mesh at its object's transform (position, rotation and scale).

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/behaviour.h"

namespace engine {

/// Draws one primitive mesh with a material while it is active and enabled. Cameras skip it
/// when its object's layer is outside their culling mask.
class MeshRenderer : public Behaviour {
 public:
  /// The shape to draw.
  PrimitiveType mesh = PrimitiveType::BOX;
  /// Its colour and lighting.
  Material material;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
