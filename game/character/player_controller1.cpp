#include "game/character/player_controller1.h"

namespace game {

void PlayerController1::first_init(int, bool) {}
void PlayerController1::set_ready(engine::Vec3, engine::Quat) {}
void PlayerController1::set_go() {}
void PlayerController1::animation_ended() {}
void PlayerController1::apply_velocity_y(float) {}
void PlayerController1::awake() {}
void PlayerController1::update() {}
void PlayerController1::late_update() {}
void PlayerController1::fixed_update() {}
void PlayerController1::on_trigger_enter(engine::Collider&) {}
const engine::MethodTable& PlayerController1::methods() const {
  return Behaviour::methods();
}

}  // namespace game
