#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object_template.h"

namespace game {

/// Launches a physics ball from its own position and rotation at a fixed rhythm while it is
/// active; the rhythm starts anew, `timer_delay` first, on every activation.
class Cannon : public engine::Behaviour {
 public:
  /// Seconds between shots.
  float fire_timer = 3;
  /// Seconds from activation to the first shot.
  float timer_delay = 0;
  /// The ball template; its root carries a rigid body (and a `CannonBall`).
  engine::TemplateRef ball_prefab;
  /// Launch speed of a ball, in world units per second.
  float fire_velocity = 0;

  /// Starts the rhythm: the first shot after `timer_delay`, then one every `fire_timer`.
  void on_enable() override;
  /// Stops firing.
  void on_disable() override;
  /// Names callable by delayed calls ("fire").
  const engine::MethodTable& methods() const override;

  /// The ball fired last (null before the first shot and once that ball is gone).
  engine::GameObject* get_ball_object() const { return ball_object.get(); }

 private:
  /// Fires one ball at the scene's root (the target of the repeating delayed call "fire").
  void fire();

  engine::Ref<engine::GameObject> ball_object;
};

}  // namespace game
