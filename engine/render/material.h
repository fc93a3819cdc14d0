#pragma once
// How a mesh looks: one colour, lit by the scene's light or shown flat.

#include "engine/core/math.h"

namespace engine {

/// The surface of a mesh renderer. A colour whose alpha is below 1 is drawn see-through after
/// the opaque meshes.
struct Material {
  /// Base colour (alpha below 1: transparent).
  Color color = Color::white();
  /// Shown at its colour whatever the light (markers, sky props, effects).
  bool unlit = false;
};

}  // namespace engine
