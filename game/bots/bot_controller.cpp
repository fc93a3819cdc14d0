/*
 * Turns zone triggers into a steering direction and a one-shot jump request for a bot's character.
 * Entering a zone sets a goal inside one of its successors, and each physics step points the
 * movement vector from the character to that goal. Jump requests from bump volumes and random
 * draws share one flag, so several made before a read count as one jump.
 */
#include "game/bots/bot_controller.h"

#include "engine/scene/game_object.h"
#include "game/bots/bot_zone.h"
#include "game/character/player_controller.h"

namespace game {

const engine::MethodTable& BotController::methods() const {
  static const auto table = engine::MethodTable::of<BotController>(
      Behaviour::methods(), {{"random_jump", &BotController::random_jump}});
  return table;
}

bool BotController::is_tap() {
  const bool tap = _tap;
  _tap = false;
  return tap;
}

void BotController::init(PlayerController* player_c) {
  player_controller = player_c;
  engine::Rigidbody* rb = player_c ? player_c->rigidbody.get() : nullptr;
  next_goal = rb ? rb->position() : transform().position();
}

void BotController::set_go() {
  // The random draws in update run while the bot is stopped too, so a request may be left over
  // from the wait.
  _tap = false;
  go = true;
}

void BotController::resume() {
  set_go();
}

void BotController::stop() {
  _tap = false;
  go = false;
}

void BotController::update() {
  if (random().range(0, 600) == 0) random_jump();
}

void BotController::fixed_update() {
  if (!go) {
    _movement_vector = engine::Vec3(0);
    return;
  }
  PlayerController* pc = player_controller.get();
  engine::Rigidbody* rb = pc ? pc->rigidbody.get() : nullptr;
  const engine::Vec3 pos = rb ? rb->position() : transform().position();
  _movement_vector = engine::normalized(next_goal - pos);
}

void BotController::on_trigger_enter(engine::Collider& other) {
  const engine::GameObject& go_other = other.game_object();
  if (go_other.compare_tag("Bot_Zone")) {
    // A volume without a zone behaviour gives no direction: the bot keeps its goal.
    BotZone* entered = go_other.get_component<BotZone>();
    if (!entered) return;
    BotZone* next = entered->get_zone();
    current_zone = next ? next : entered;
    next_goal = current_zone->get_pos_in_zone();
  } else if (go_other.compare_tag("Bot_Bump")) {
    _tap = true;
  }
}

void BotController::random_jump() {
  _tap = true;
  // One time in six another jump follows 0.5 to 2 seconds later, and that one draws again, so
  // chains can form.
  if (random().range(0, 6) == 0) invoke("random_jump", random().range(0.5f, 2.0f));
}

}  // namespace game
