#pragma once
// The racing character as the game ships it: the body, capsule and tuning of the character
// template, the animation controller with a state and clip per animation state, the 24 skins with
// their prices and tile pictures, the ragdoll's limbs, and the jump's effect and sound.

#include <string>

#include "engine/scene/object_template.h"
#include "engine/ui/sprite.h"
#include "game/character/character_template.h"

namespace content {

/// The animation controller's state names, indexed by the "State" values the character writes
/// (0 unused): "Idle", "Run", "Charge", "Jump", "Jump_Land", "Dive", "Dive_Land", "Charge_Air",
/// "Stunned", "Jump_End", "Stunned_Ground".
const char* animation_state_name(int state);

/// The character template's parts: the standard racing body with the game's tuning, decorated
/// with skins, animation states and clips, ragdoll limbs and the jump effect and sound.
game::CharacterParts character_parts(std::string name = "Character");

/// The character as a template, for the bot roster.
engine::TemplateRef character_template(std::string name = "Bot");

/// Builds a skin catalogue under `parent`: 24 objects "Skin_<i>" each with a `Skin` (index, price
/// of its tier, tile picture) and, when `drawn`, the skin's drawn body.
void add_skins(engine::Scene& scene, engine::Transform& parent, bool drawn);

/// The tile picture of skin `index` (0 to 23), drawn from its look when its pixels are first asked
/// for; the same object every call.
engine::SpriteRef skin_tile_sprite(int index);

}  // namespace content
