#pragma once

#include <vector>

#include "engine/scene/behaviour.h"
#include "game/course/bullet_controller.h"

namespace game {

/// Fires its bullets in turn, round-robin, 0.5 world units per physics step each. Nothing in the
/// game calls `fire`; the course binds it (an animation event of the gun, for example).
class GunController : public engine::Behaviour {
 public:
  /// Distance per physics step of a fired bullet.
  static constexpr float kBulletSpeed = 0.5f;

  /// The gun's bullets, fired in this order.
  std::vector<engine::Ref<BulletController>> bullets;

  /// Fires the next bullet (also callable by name: "fire").
  void fire();
  /// Names callable by clips and delayed calls ("fire").
  const engine::MethodTable& methods() const override;

  /// The index of the bullet fired next.
  int get_bullet_chamber_index() const { return bullet_chamber_index; }

 private:
  int bullet_chamber_index = 0;
};

}  // namespace game
