#include "game/profile/coins_controller.h"

namespace game {

void CoinsController::awake() {
  instance = this;
}

// The counter display comes with the UI; until then the profile's notices have nothing to show.
void CoinsController::update_count() {}

void CoinsController::update_crowns() {}

}  // namespace game
