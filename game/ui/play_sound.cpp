#include "game/ui/play_sound.h"

#include "game/ui/audio_controller.h"

namespace game {

void PlaySound::play() {
  // A scene without the controller (a test of another screen) simply stays silent.
  AudioController* controller = AudioController::instance.get();
  if (!controller) return;
  if (fx_2)
    controller->play_fx2(clip);
  else
    controller->play_fx(clip);
}

const engine::MethodTable& PlaySound::methods() const {
  static const auto table =
      engine::MethodTable::of<PlaySound>(Behaviour::methods(), {{"play", &PlaySound::play}});
  return table;
}

}  // namespace game
