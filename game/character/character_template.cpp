/*
 * Assembles the racing character in code, either straight into a scene or as a template that
 * repeats the same assembly for each instance. Components go on first, then the behaviour gets its
 * tuning and its links to them, and the caller's decoration runs last.
 */
#include "game/character/character_template.h"

#include <memory>

#include "engine/animation/animator.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_effect.h"
#include "game/character/player_controller.h"
#include "game/character/player_skin_controller.h"
#include "game/ui/play_sound.h"

namespace game {

engine::GameObject& build_character(engine::Scene& scene, const CharacterParts& parts,
                                    engine::Transform* parent) {
  engine::GameObject& root = scene.create_object(parts.name, parent);
  root.set_tag("Player");

  auto& capsule = root.add_component<engine::CapsuleCollider>();
  capsule.set_radius(parts.radius);
  capsule.set_height(parts.height);
  // The drive moves the body; friction would fight it (a capsule at 0.6 against a 5 m/s² drive
  // does not move at all), so the character slides and the behaviour does the braking.
  capsule.set_material(engine::PhysicMaterial::frictionless());
  auto& body = root.add_component<engine::Rigidbody>();
  body.set_mass(1);
  body.set_constraints(engine::RigidbodyConstraints::FREEZE_ROTATION);

  auto& animator = root.add_component<engine::Animator>();
  auto& skins = root.add_component<PlayerSkinController>();
  auto& sound = root.add_component<PlaySound>();

  engine::GameObject& fx = scene.create_object("Fx_Jump", &root.transform());
  // The origin is at the capsule's centre, so half the height down is the feet: y = -1 for the
  // default height of 2.
  fx.transform().set_local_position({0, -parts.height * 0.5f, 0});
  auto& effect = fx.add_component<engine::ParticleEffect>();

  auto& pc = root.add_component<PlayerController>();
  parts.tuning.apply_to(pc);
  pc.animator = &animator;
  pc.player_skin = &skins;
  pc.jump_sound = &sound;
  pc.fx_jump = &effect;

  // Coming last, the hook finds the standard parts in place and can override the tuning; an empty
  // function is skipped because calling it would throw.
  if (parts.decorate) parts.decorate(root);
  return root;
}

engine::TemplateRef make_character_template(CharacterParts parts) {
  // Copied before the call below, where the capture moves `parts` away and argument order is
  // unspecified.
  const std::string name = parts.name;
  return std::make_shared<engine::ObjectTemplate>(
      name, [parts = std::move(parts)](engine::Scene& scene) -> engine::GameObject& {
        return build_character(scene, parts);
      });
}

}  // namespace game
