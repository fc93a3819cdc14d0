#pragma once
// The reveal panel that opens after a purchase, with the bought skin on the 3D preview.

#include "engine/animation/clip_player.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/customization/ui_3d_panel.h"

namespace game {

/// The unlocked-skin panel on its own object. Its controls and its fade-out clip reach it by name.
class SkinUnlockedController : public engine::Behaviour {
 public:
  /// The 3D preview the panel shows.
  engine::Ref<UI3DPanel> ui3d_panel;
  /// The panel's clip player, holding "Fadeout_canvas_fast".
  engine::Ref<engine::ClipPlayer> animation;

  /// The preview wears the worn skin, seen from mid-high; the preview and the panel are shown.
  void show();
  /// Fades the panel out; the clip's end calls `fadeout_ended`.
  void hide();
  /// Deactivates the panel.
  void fadeout_ended();

  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;
};

}  // namespace game
