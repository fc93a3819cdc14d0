/*
 * Shows the failed screen with an optional sound; continuing hides it, then hands control to the
 * match machine.
 */
#include "game/flow/level_failed_ui.h"

#include "engine/scene/game_object.h"
#include "game/flow/gameplay_controller.h"
#include "game/ui/play_sound.h"

namespace game {

void LevelFailedUI::show() {
  if (loast_sound) loast_sound->play();
  game_object().set_active(true);
}

void LevelFailedUI::on_continue() {
  close();
}

void LevelFailedUI::close() {
  game_object().set_active(false);
  // The match machine must exist by the time the player continues.
  GameplayController::instance->on_button_replay();
}

// Buttons reach close only through on_continue.
const engine::MethodTable& LevelFailedUI::methods() const {
  static const auto table = engine::MethodTable::of<LevelFailedUI>(
      Behaviour::methods(),
      {{"show", &LevelFailedUI::show}, {"on_continue", &LevelFailedUI::on_continue}});
  return table;
}

}  // namespace game
