#pragma once

#include "engine/platform/screen.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"

namespace game {

/// Lowers the top edge of a full-screen panel below the notch or status area, by at most 36 pixels,
/// once when it is created (a later change of the safe area is not followed).
class ResizeCanvasToSafeSize : public engine::Behaviour {
 public:
  /// Largest inset, in screen pixels.
  static constexpr float kMaxInset = 36;

  /// The screen height minus the safe area's top edge, in pixels, clamped to [0, 36].
  static float top_inset(const engine::Screen& screen);

  /// Moves the panel's top edge down by the inset, converted to canvas units.
  void awake() override;

 private:
  engine::Ref<engine::RectTransform> rect_transform;
};

}  // namespace game
