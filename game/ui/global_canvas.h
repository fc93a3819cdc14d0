#pragma once
// The top-level UI canvas: app-wide frame rate and multi-touch, the canvas published for
// scale-factor queries, and the block screen panels raise while they fade out.

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/canvas.h"

namespace game {

/// The canvas every screen lives on; it survives scene loads.
class GlobalCanvas : public engine::Behaviour {
 public:
  /// The global canvas of the scene, or null when none has been created.
  static inline engine::Ref<GlobalCanvas> instance;
  /// The canvas on the global canvas's object, for behaviours that need its scale factor.
  static inline engine::Ref<engine::Canvas> canvas;

  /// A full-screen layer that swallows touches while it is active.
  engine::Ref<engine::GameObject> blockScreen;
  /// The overlay `show_loading_screen()` activates.
  engine::Ref<engine::GameObject> loading_screen;

  /// Raises (true) or lowers (false) the block screen.
  void coverScreen(bool block);
  /// Activates `loading_screen`.
  void show_loading_screen();

  /// Publishes itself and the canvas, asks for 60 fps and multi-touch, lowers the block screen.
  void awake() override;
  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;
};

}  // namespace game
