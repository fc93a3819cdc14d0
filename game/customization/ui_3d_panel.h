#pragma once
// The 3D character preview behind the menus: which skin the preview character wears and how high
// the preview camera stands.

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "game/character/player_skin_controller.h"
#include "game/ui/camera_ui_3d.h"

namespace game {

/// A character wearing a chosen skin, seen by a menu camera at one of three heights; shown behind
/// the customization screen, its reveal panel and the main menu.
class UI3DPanel : public engine::Behaviour {
 public:
  /// Camera offset of the customization list's view.
  static constexpr float kCameraTop = 0;
  /// Camera offset of the reveal and the main menu.
  static constexpr float kCameraMidHigh = 2;
  /// Camera offset of the mid view.
  static constexpr float kCameraMid = 3;

  /// The preview camera whose height the presets change.
  engine::Ref<CameraUI3D> camera_ui3d;
  /// The skins of the preview character.
  engine::Ref<PlayerSkinController> my_skin_controller;
  /// The floor the character stands on (optional): shown from the middle heights, hidden from the
  /// top one, where the list of skins stands in front of it and its edges would show through.
  engine::Ref<engine::GameObject> stage;

  /// Puts skin `my_skin_index` on the preview character and hides its other skins.
  void set_skins(int my_skin_index);
  /// Camera offset 0.
  void set_camera_top();
  /// Camera offset 2.
  void set_camera_mid_high();
  /// Camera offset 3.
  void set_camera_mid();
  /// Activates the preview's scene object.
  void show();
  /// Deactivates the preview's scene object.
  void hide();

  /// Names callable by buttons and clips.
  const engine::MethodTable& methods() const override;
};

}  // namespace game
