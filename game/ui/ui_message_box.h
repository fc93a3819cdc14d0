#pragma once
// A panel showing one message, dismissed by its own control with the panel fade-out.

#include <string>

#include "engine/animation/clip_player.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/text.h"

namespace game {

/// The message box: hidden on creation, `show(msg)` brings it up with a text, `hide()` fades it out
/// while the block screen keeps touches away.
class UIMessageBox : public engine::Behaviour {
 public:
  /// The message box of the scene, or null when none has been created.
  static inline engine::Ref<UIMessageBox> instance;

  /// The label showing the message.
  engine::Ref<engine::Text> messageText;
  /// The box's clip player, holding "Fadeout_canvas_fast".
  engine::Ref<engine::ClipPlayer> anim;

  /// Shows `msg` and activates the box.
  void show(const std::string& msg);
  /// Raises the block screen and plays the fade-out clip; its end lowers the block and hides the
  /// box.
  void hide();

  /// Publishes `instance` and hides the box (its object must be active when the scene loads).
  void awake() override;
  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;

 private:
  void fadeout_ended();
};

}  // namespace game
