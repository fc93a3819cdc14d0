#pragma once
// The loading overlay shown while a rewarded ad loads and plays and while a bought skin is
// revealed.

#include "engine/animation/clip_player.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

/// An overlay that hides itself on creation; `show()` brings it up, `hide()` fades it out.
class LoadingScreen : public engine::Behaviour {
 public:
  /// The loading overlay of the scene, or null when none has been created.
  static inline engine::Ref<LoadingScreen> instance;

  /// The overlay's clip player, holding "Fadeout_canvas_fast".
  engine::Ref<engine::ClipPlayer> anim;

  /// Activates the overlay.
  void show();
  /// Plays the fade-out clip; its end deactivates the overlay. Nothing happens while it is hidden.
  void hide();

  /// Publishes `instance` and hides the overlay (its object must be active when the scene loads).
  void awake() override;
  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;

 private:
  void fadeout_ended();
};

}  // namespace game
