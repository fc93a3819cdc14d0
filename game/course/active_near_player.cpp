/*
 * Switches one UI object from trigger callbacks; without that object the callbacks still log.
 */
#include "game/course/active_near_player.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace game {

void ActiveNearPlayer::start() {
  if (ui_object) ui_object->set_active(false);
}

void ActiveNearPlayer::on_trigger_enter(engine::Collider& other) {
  engine::debug_log("trigger_enter");
  // The tag is read from the object carrying the collider, not from its parents, so a tagged
  // parent alone does not count.
  if (!other.game_object().compare_tag("Player")) return;
  engine::debug_log("trigger_enter_2");
  if (ui_object) ui_object->set_active(true);
}

void ActiveNearPlayer::on_trigger_exit(engine::Collider& other) {
  engine::debug_log("trigger_exit");
  if (!other.game_object().compare_tag("Player")) return;
  engine::debug_log("trigger_exit_2");
  if (ui_object) ui_object->set_active(false);
}

}  // namespace game
