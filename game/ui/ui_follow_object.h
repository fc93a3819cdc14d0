#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace game {

/// Keeps a UI element over the screen position of a 3D object, as the canvas's camera sees it.
class UIFollowObject : public engine::Behaviour {
 public:
  /// The canvas that holds the element (its camera projects the object).
  engine::Ref<engine::Canvas> canvas;
  /// The followed 3D object.
  engine::Ref<engine::Transform> target;

  /// Finds the element's own rectangle.
  void start() override;
  /// Moves the element onto the target's screen point (nothing while the canvas has no camera).
  void update() override;

 private:
  engine::Ref<engine::RectTransform> rect_transform;
};

}  // namespace game
