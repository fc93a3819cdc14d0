#pragma once

#include <vector>

#include "engine/animation/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/behaviour.h"

namespace game {

/// Switches a body between its animated setting (limbs kinematic with their colliders off, the
/// main body's rotation frozen, the animation controller on) and a limp ragdoll (limbs simulated
/// with their colliders on, the main body free to turn, the animation controller off). The game
/// uses only the animated setting, which it takes when it starts.
class Ragdoll : public engine::Behaviour {
 public:
  /// The body's animation controller.
  engine::Ref<engine::Animator> animator;
  /// The body's main rigid body.
  engine::Ref<engine::Rigidbody> rigidbody;
  /// The limbs' rigid bodies, each with its collider on the same object.
  std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;

  /// Takes the animated setting and the idle state.
  void start() override;
  /// Ragdoll (true) or animated (false). The animation controller follows 0.1 s later.
  void set_ragdol(bool is_ragdoll);
  /// Names callable by delayed calls ("update_animator").
  const engine::MethodTable& methods() const override;

  /// The mode last set.
  bool get_isragdoll() const { return isragdoll; }

 private:
  /// Puts the animation into the idle state.
  void animate();
  /// Turns the animation controller on exactly in the animated mode (the target of the delayed
  /// call "update_animator").
  void update_animator();

  bool isragdoll = false;
};

}  // namespace game
