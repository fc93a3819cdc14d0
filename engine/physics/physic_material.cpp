/*
 * Reduces the surfaces of two touching colliders to one friction and one bounciness. Each side's
 * value is first brought into range, then the stronger of the two combine modes picks the formula.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>

namespace engine {

PhysicMaterial PhysicMaterial::frictionless() {
  PhysicMaterial m;
  m.friction = 0;
  m.friction_combine = PhysicMaterialCombine::MINIMUM;
  return m;
}

float combine_material_values(float a, PhysicMaterialCombine mode_a, float b,
                              PhysicMaterialCombine mode_b) {
  // Relies on the numeric order of the enumerators: 0.6 with AVERAGE against 0 with MINIMUM
  // selects MINIMUM and gives 0.
  switch (std::max(mode_a, mode_b)) {
    case PhysicMaterialCombine::AVERAGE:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::MINIMUM:
      return std::min(a, b);
    case PhysicMaterialCombine::MULTIPLY:
      return a * b;
    case PhysicMaterialCombine::MAXIMUM:
      return std::max(a, b);
  }
  // Reached only with a value outside the four enumerators.
  return (a + b) * 0.5f;
}

float combined_friction(const PhysicMaterial& a, const PhysicMaterial& b) {
  // Only the lower end is limited, so friction above 1 is kept.
  return combine_material_values(std::max(a.friction, 0.0f), a.friction_combine,
                                 std::max(b.friction, 0.0f), b.friction_combine);
}

float combined_bounciness(const PhysicMaterial& a, const PhysicMaterial& b) {
  return combine_material_values(std::clamp(a.bounciness, 0.0f, 1.0f), a.bounce_combine,
                                 std::clamp(b.bounciness, 0.0f, 1.0f), b.bounce_combine);
}

}  // namespace engine
