/*
 * Ties the coin counter's pinned position to this component being enabled, doing nothing when no
 * counter exists.
 */
#include "game/profile/coins_counter_place.h"

#include "game/profile/coins_controller.h"

namespace game {

void CoinsCounterPlace::on_enable() {
  if (CoinsController::instance) CoinsController::instance->place_at(anchor, offset);
}

void CoinsCounterPlace::on_disable() {
  if (CoinsController::instance) CoinsController::instance->place_home();
}

}  // namespace game
