#pragma once
// The surface of a collider: how hard it rubs and how much it bounces against another one.

namespace engine {

/// How the values of two touching colliders are combined. When the two sides ask for different
/// modes, the one listed later wins (MAXIMUM over MULTIPLY over MINIMUM over AVERAGE), so a
/// frictionless character (MINIMUM) slides on any course whose surfaces keep the default.
enum class PhysicMaterialCombine {
  AVERAGE = 0,   ///< (a + b) / 2
  MINIMUM = 1,   ///< the smaller
  MULTIPLY = 2,  ///< a × b
  MAXIMUM = 3,   ///< the larger
};

/// A collider's surface. The default rubs at 0.6 and does not bounce, as every collider without a
/// material of its own does.
struct PhysicMaterial {
  /// Friction coefficient (0 slides freely; negative values count as 0).
  float friction = 0.6f;
  /// Bounciness: the share of the approach speed kept after an impact (clamped to [0, 1]).
  float bounciness = 0;
  /// How `friction` combines with the other side's.
  PhysicMaterialCombine friction_combine = PhysicMaterialCombine::AVERAGE;
  /// How `bounciness` combines with the other side's.
  PhysicMaterialCombine bounce_combine = PhysicMaterialCombine::AVERAGE;

  /// A surface that never rubs against anything: friction 0 combined by MINIMUM.
  static PhysicMaterial frictionless();

  friend bool operator==(const PhysicMaterial&, const PhysicMaterial&) = default;
};

/// The pair's value of two sides' values and modes (the stronger mode wins).
float combine_material_values(float a, PhysicMaterialCombine mode_a, float b,
                              PhysicMaterialCombine mode_b);
/// The friction of a touching pair.
float combined_friction(const PhysicMaterial& a, const PhysicMaterial& b);
/// The bounciness of a touching pair.
float combined_bounciness(const PhysicMaterial& a, const PhysicMaterial& b);

}  // namespace engine
