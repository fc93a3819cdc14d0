#pragma once
// A light. The renderer lights meshes with the first enabled directional light and the scene's
// ambient colour.

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

/// A light source; its transform's forward (+z) is the direction the light travels.
class Light : public Behaviour {
 public:
  /// Kinds of light.
  enum class Type {
    DIRECTIONAL,  // like the sun: one direction everywhere, no falloff
  };
  /// The kind of light.
  Type type = Type::DIRECTIONAL;
  /// Colour of the light.
  Color color{1, 0.96f, 0.88f, 1};
  /// Multiplier of the colour.
  float intensity = 1;

  /// The unit direction the light travels, in world space.
  Vec3 direction() const;

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
