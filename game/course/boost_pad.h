#pragma once

#include "engine/scene/behaviour.h"

namespace game {

/// Marks a boost pad. The boost is the character's doing, while it stays in a trigger volume
/// tagged "Boost_Pad"; this marker only names the pad in the course.
class BoostPad : public engine::Behaviour {};

}  // namespace game
