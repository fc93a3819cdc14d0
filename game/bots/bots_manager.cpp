/*
 * Creates a round's bots from a template and passes start, stop and removal on to them through one
 * list of references. kill_bots must run before the next spawn_bots, which clears that list and
 * with it the only hold kept here on the earlier bots. Entries can be null, so the loops test them
 * first.
 */
#include "game/bots/bots_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"
#include "game/profile/data_manager.h"

namespace game {

void BotsManager::spawn_bots() {
  player_bots.clear();
  // Set before the early returns; kill_bots then simply walks an empty list.
  allocated = true;
  if (bot_count <= 0) return;
  GameplayController* match = GameplayController::instance.get();
  LevelBuilder* level = match ? match->current_level.get() : nullptr;
  if (!player_prefab || !level) {
    engine::log().error(std::string("BotsManager: no ") +
                        (!player_prefab ? "character template" : "current course") +
                        " to spawn bots from");
    return;
  }
  // Point 0 is the player's; a course with too few points gets the bots it has points for.
  const int points = static_cast<int>(level->spawn_points.size());
  // With 4 points and 5 bots asked for, min(5, 3) gives 3; with no points, max(-1, 0) keeps the
  // count at 0 rather than negative.
  const int count = std::min(bot_count, std::max(points - 1, 0));
  if (count < bot_count)
    engine::log().warning("BotsManager: the course has spawn points for " + std::to_string(count) +
                          " of " + std::to_string(bot_count) + " bots; spawning " +
                          std::to_string(count));
  player_bots.resize(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < player_bots.size(); ++k) {
    const engine::Ref<engine::Transform>& point = level->spawn_points[k + 1];
    const engine::Vec3 pos = point ? point->position() : engine::Vec3(0);
    engine::GameObject& bot = scene().instantiate(*player_prefab, &match->transform());
    PlayerController* pc = bot.get_component<PlayerController>();
    // Stored even when null, so slot k still belongs to spawn point k + 1.
    player_bots[k] = pc;
    if (!pc) continue;
    pc->first_init(random_skin(), true);
    pc->set_ready(pos, engine::identity());
  }
}

int BotsManager::random_skin() {
  const int n = static_cast<int>(DataManager::instance().user_data.skin_unlocked.size());
  // The draw gives an index from 0 to n - 1.
  return random().range(0, n);
}

void BotsManager::kill_bots() {
  if (!allocated) return;
  for (const auto& bot : player_bots)
    if (bot) scene().destroy(bot->game_object());
}

void BotsManager::set_go() {
  for (const auto& bot : player_bots)
    if (bot) bot->set_go();
}

void BotsManager::set_lost() {
  for (const auto& bot : player_bots)
    if (bot) bot->set_lost();
}

}  // namespace game
