/*
 * Runs a coin's cycle between ready and picked. Picking starts the clip, effect and sound, and the
 * clip's end event hides the visual until the coin is made ready again.
 */
#include "game/course/coin_controller.h"

#include "engine/scene/transform.h"
#include "game/ui/audio_controller.h"

namespace game {

void CoinController::awake() {
  if (engine::Transform* parent = transform().parent()) {
    root = parent->game_object();
    collider = root->get_component<engine::Collider>();
  }
  // Must follow the lookup above, since it enables the collider found there.
  set_ready();
}

void CoinController::set_ready() {
  // Active first: a clip player that is not active refuses to play.
  game_object().set_active(true);
  if (collider) collider->set_enabled(true);
  if (anim) anim->play("Coin_idle");
}

void CoinController::play_picked() {
  // Switched off at once, so the coin cannot be triggered again while its clip plays.
  if (collider) collider->set_enabled(false);
  if (anim) anim->play("Coin_picked_up");
  if (fx) fx->play();
  if (AudioController::instance) AudioController::instance->play_coin_collected();
}

void CoinController::on_anim_picked_up_ended() {
  // Only the visual is deactivated; the root stays as it is.
  game_object().set_active(false);
}

const engine::MethodTable& CoinController::methods() const {
  static const auto table = engine::MethodTable::of<CoinController>(
      Behaviour::methods(),
      {{"set_ready", &CoinController::set_ready},
       {"play_picked", &CoinController::play_picked},
       {"on_anim_picked_up_ended", &CoinController::on_anim_picked_up_ended}});
  return table;
}

}  // namespace game
