#pragma once

#include "engine/animation/clip_player.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"

namespace game {

/// A coin pickup's visual: idles with "Coin_idle"; on pick-up plays "Coin_picked_up", its effect
/// and the coin sound. It sits on a child of the coin's root, whose collider it switches.
class CoinController : public engine::Behaviour {
 public:
  /// Plays the clips "Coin_idle" and "Coin_picked_up".
  engine::Ref<engine::ClipPlayer> anim;
  /// Played when the coin is picked up.
  engine::Ref<engine::ParticleEffect> fx;

  /// Finds the root (the parent) and its collider, then makes the coin ready.
  void awake() override;
  /// Shows the coin, enables its collider and plays "Coin_idle".
  void set_ready();
  /// Disables the collider, plays "Coin_picked_up", the effect and the coin-collected sound.
  void play_picked();
  /// Hides the coin's visual; the end event of "Coin_picked_up" calls it.
  void on_anim_picked_up_ended();
  /// Names callable by clip events and the course ("set_ready", "play_picked",
  /// "on_anim_picked_up_ended").
  const engine::MethodTable& methods() const override;

  /// The coin's root (the visual's parent), or null.
  engine::GameObject* get_root() const { return root.get(); }
  /// The collider on the root, or null.
  engine::Collider* get_collider() const { return collider.get(); }

 private:
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Collider> collider;
};

}  // namespace game
