#include "game/ui/ui_message_box.h"

#include "engine/scene/game_object.h"
#include "game/ui/global_canvas.h"
#include "game/ui/panel_fade.h"

namespace game {

void UIMessageBox::awake() {
  instance = this;
  game_object().set_active(false);
}

void UIMessageBox::show(const std::string& msg) {
  messageText->text = msg;
  game_object().set_active(true);
}

void UIMessageBox::hide() {
  if (GlobalCanvas::instance) GlobalCanvas::instance->coverScreen(true);
  // A clip that cannot play (the box already hidden, or no such clip) would never end, and the
  // block screen would stay up over the whole game: finish the hide at once instead.
  if (!anim->play(kFadeoutClipName)) fadeout_ended();
}

void UIMessageBox::fadeout_ended() {
  if (GlobalCanvas::instance) GlobalCanvas::instance->coverScreen(false);
  game_object().set_active(false);
}

const engine::MethodTable& UIMessageBox::methods() const {
  static const auto table = engine::MethodTable::of<UIMessageBox>(
      Behaviour::methods(),
      {{"hide", &UIMessageBox::hide}, {"fadeout_ended", &UIMessageBox::fadeout_ended}});
  return table;
}

}  // namespace game
