#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

class PlaySound;

/// A plain failed screen: a lost sound and a continue button back to the main menu.
class LevelFailedUI : public engine::Behaviour {
 public:
  /// The lost sound.
  engine::Ref<PlaySound> loast_sound;

  /// Plays the lost sound and opens the screen.
  void show();
  /// The continue button: closes the screen and opens the main menu.
  void on_continue();
  /// Names callable by buttons.
  const engine::MethodTable& methods() const override;

 private:
  void close();
};

}  // namespace game
