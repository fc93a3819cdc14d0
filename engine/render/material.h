#pragma once
// How a mesh looks: one colour (optionally with a second one laid over it in a pattern), lit by
// the scene's light or shown flat.

#include "engine/core/math.h"

namespace engine {

/// A second colour drawn over the base one, worked out per pixel from the mesh's own (object
/// space) coordinates, so a pattern stays put on a moving, squashing body.
enum class Pattern {
  NONE,     // the base colour only
  STRIPES,  // bands across the object's y axis, `pattern_scale` of them per unit
  SPOTS,    // round dots on a grid of `pattern_scale` cells per unit
  CHECKER,  // cubes of 1 / `pattern_scale` units, alternating
  HALVES,   // the object's +x half in the pattern colour
  BELLY,    // an oval patch on the object's front (+z)
  BLOB,     // no second colour: alpha fades out from the centre of the x-z plane (soft shadows)
};

/// The surface of a mesh renderer. A colour whose alpha is below 1 is drawn see-through after
/// the opaque meshes.
struct Material {
  /// Base colour (alpha below 1: transparent).
  Color color = Color::white();
  /// Shown at its colour whatever the light (markers, sky props, effects).
  bool unlit = false;
  /// The pattern laid over the base colour.
  Pattern pattern = Pattern::NONE;
  /// Colour of the pattern (its alpha is how strongly it covers the base).
  Color pattern_color = Color::white();
  /// Repeats per object unit for stripes, spots and checks.
  float pattern_scale = 4;
};

}  // namespace engine
