/*
 * Copies a tuning record onto a character.
 */
#include "game/character/character_tuning.h"

#include "game/character/player_controller.h"

namespace game {

// Assigning through the base reference leaves the character's other state untouched.
void CharacterTuning::apply_to(PlayerController& pc) const {
  static_cast<CharacterTuning&>(pc) = *this;
}

}  // namespace game
