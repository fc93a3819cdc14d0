/*
 * Recomputes the camera's height from the screen's shape on every update, so a resize shows at the
 * next one.
 */
#include "game/ui/camera_ui_3d.h"

#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace game {

void CameraUI3D::update() {
  adjust_to_screen_ratio();
}

void CameraUI3D::adjust_to_screen_ratio() {
  const engine::Screen& screen = scene().service<engine::Screen>();
  // The casts keep the fraction: 1920 by 1080 gives about 1.78, not 1.
  const float ratio = static_cast<float>(screen.height()) / static_cast<float>(screen.width());
  adjusted_position = original_position;
  adjusted_position.y = engine::clamp(ratio, kMinRatio, kMaxRatio) + camera_offset;
  transform().set_position(adjusted_position);
}

}  // namespace game
