#pragma once
// Clips the elements below it to its own rectangle, for drawing and for touches (a scrolling
// list's viewport).

#include "engine/scene/behaviour.h"

namespace engine {

/// A rectangular mask; disable it to stop clipping.
class RectMask : public Behaviour {};

}  // namespace engine
