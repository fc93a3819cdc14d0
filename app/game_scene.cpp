#include "app/game_scene.h"

namespace app {

std::optional<GameHandles> build_game(engine::Scene& /*scene*/) {
  return std::nullopt;
}

}  // namespace app
