/*
 * Switches limbs, main body and animator between animation and physics. The bodies change at once,
 * while the animator follows through a delayed call by name, which reads the stored mode when it
 * runs.
 */
#include "game/character/ragdoll.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace game {

namespace {
constexpr int kIdleState = 1;
}

void Ragdoll::start() {
  set_ragdol(false);
  animate();
}

void Ragdoll::set_ragdol(bool is_ragdoll) {
  for (const auto& limb : rigidbodies) {
    if (!limb) continue;
    for (engine::Collider* c : limb->game_object().get_components<engine::Collider>())
      c->set_enabled(is_ragdoll);
    limb->set_is_kinematic(!is_ragdoll);
  }
  if (rigidbody) {
    // Only the rotation constraints change; frozen position axes stay frozen.
    const auto keep = rigidbody->constraints() & engine::RigidbodyConstraints::FREEZE_POSITION;
    rigidbody->set_constraints(is_ragdoll ? keep
                                          : keep | engine::RigidbodyConstraints::FREEZE_ROTATION);
  }
  // Stored for update_animator, which takes no argument: if the mode flips again within the 0.1 s
  // delay, the pending call applies the newer mode, not the one that scheduled it.
  isragdoll = is_ragdoll;
  invoke("update_animator", 0.1f);
}

void Ragdoll::animate() {
  if (animator) animator->set_integer("State", kIdleState);
}

void Ragdoll::update_animator() {
  if (animator) animator->set_enabled(!isragdoll);
}

const engine::MethodTable& Ragdoll::methods() const {
  static const auto table = engine::MethodTable::of<Ragdoll>(
      Behaviour::methods(), {{"update_animator", &Ragdoll::update_animator}});
  return table;
}

}  // namespace game
