#include "game/character/player_controller.h"

namespace game {

const char* to_string(PlayerState) {
  return "";
}
const char* to_string(PlayerActionState) {
  return "";
}
void PlayerController::first_init(int, bool) {}
void PlayerController::set_ready(engine::Vec3, engine::Quat) {}
void PlayerController::set_go() {}
void PlayerController::set_lost() {}
void PlayerController::set_action_state(PlayerActionState) {}
void PlayerController::set_animation_state(PlayerAnimSate) {}
void PlayerController::update_move_animation() {}
void PlayerController::update_input() {}
void PlayerController::process_bot_AI() {}
void PlayerController::update_control() {}
void PlayerController::update_grounded() {}
void PlayerController::process_control() {}
void PlayerController::clamp_velocity() {}
void PlayerController::set_jump_vector() {}
void PlayerController::set_dive_vector() {}
bool PlayerController::has_action_timer_ended() {
  return true;
}
void PlayerController::animation_ended() {}
void PlayerController::end_action_timer() {}
void PlayerController::apply_velocity_y(float) {}
void PlayerController::apply_gravity() {}
void PlayerController::awake() {}
void PlayerController::update() {}
void PlayerController::fixed_update() {}
void PlayerController::on_trigger_enter(engine::Collider&) {}
void PlayerController::on_trigger_stay(engine::Collider&) {}
void PlayerController::on_trigger_exit(engine::Collider&) {}
void PlayerController::on_collision_enter(const engine::Collision&) {}
const engine::MethodTable& PlayerController::methods() const {
  return Behaviour::methods();
}

}  // namespace game
