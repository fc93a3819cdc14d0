#include "game/bots/bots_manager.h"

namespace game {

void BotsManager::spawn_bots() {}
void BotsManager::kill_bots() {}
void BotsManager::set_go() {}
void BotsManager::set_lost() {}
int BotsManager::random_skin() {
  return 0;
}

}  // namespace game
