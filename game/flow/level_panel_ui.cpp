#include "game/flow/level_panel_ui.h"

#include <cstddef>
#include <string>

namespace game {

void LevelPanelUI::set_round(int round) {
  if (round == -1) {
    text_round->text = "Tutorial";
    // The markers keep what the last round gave them; nobody sees them meanwhile.
    progress_object->set_active(false);
    return;
  }
  progress_object->set_active(true);
  text_round->text = round == 3 ? "Final Round" : "Round " + std::to_string(round + 1);
  for (std::size_t i = 0; i < img_rounds.size(); ++i) {
    const bool ahead = static_cast<int>(i) > round;
    img_rounds[i]->sprite = ahead ? sp_undone : sp_done;
    // A panel laid out with fewer arrows than gaps simply has no arrow there.
    if (i > 0 && i - 1 < img_arrows.size())
      img_arrows[i - 1]->color = ahead ? color_inactive : engine::Color{1, 1, 1, 1};
  }
}

}  // namespace game
