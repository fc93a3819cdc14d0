#include "game/ui/loading_screen.h"

#include "engine/scene/game_object.h"
#include "game/ui/panel_fade.h"

namespace game {

void LoadingScreen::awake() {
  instance = this;
  game_object().set_active(false);
}

void LoadingScreen::show() {
  game_object().set_active(true);
}

void LoadingScreen::hide() {
  // A hidden overlay's clip player ignores the request, which is what a hide while hidden should
  // do.
  anim->play(kFadeoutClipName);
}

void LoadingScreen::fadeout_ended() {
  game_object().set_active(false);
}

const engine::MethodTable& LoadingScreen::methods() const {
  static const auto table = engine::MethodTable::of<LoadingScreen>(
      Behaviour::methods(), {{"show", &LoadingScreen::show},
                             {"hide", &LoadingScreen::hide},
                             {"fadeout_ended", &LoadingScreen::fadeout_ended}});
  return table;
}

}  // namespace game
