#include "game/bots/bot_controller.h"

namespace game {

bool BotController::is_tap() {
  return false;
}
void BotController::init(PlayerController*) {}
void BotController::set_go() {}
void BotController::resume() {}
void BotController::stop() {}
void BotController::update() {}
void BotController::fixed_update() {}
void BotController::on_trigger_enter(engine::Collider&) {}
const engine::MethodTable& BotController::methods() const {
  return Behaviour::methods();
}

}  // namespace game
