#pragma once
// The racing character's object: the parts every character needs to race (body, capsule,
// animator, skin set, jump effect and sound, the behaviour with its tuning), as a template the
// roster instantiates. The game's content adds skins, clips and ragdoll limbs on top.

#include <functional>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/object_template.h"
#include "engine/scene/scene.h"
#include "game/character/character_tuning.h"

namespace game {

/// What `build_character` makes; every field defaults to the game's character.
struct CharacterParts {
  /// Name of the root object.
  std::string name = "Character";
  /// The behaviour's tuning.
  CharacterTuning tuning;
  /// Capsule radius (m).
  float radius = 0.5f;
  /// Capsule total height (m); the body's origin is at its centre.
  float height = 2.0f;
  /// Called on the root after the standard parts are on it (skins, clips, limbs).
  std::function<void(engine::GameObject&)> decorate;
};

/// Builds a character under `parent` (null: at the root): the root, tagged "Player", carries a
/// `Rigidbody` (mass 1), a frictionless `CapsuleCollider`, an `Animator`, a `PlayerSkinController`,
/// a `PlaySound` for the jump and the `PlayerController`; a child "Fx_Jump" carries the jump's
/// `ParticleEffect`. Nothing is awake until the scene loads or instantiates it.
engine::GameObject& build_character(engine::Scene& scene, const CharacterParts& parts = {},
                                    engine::Transform* parent = nullptr);

/// The same as a template, for `BotsManager::player_prefab` and the player's own character.
engine::TemplateRef make_character_template(CharacterParts parts = {});

}  // namespace game
