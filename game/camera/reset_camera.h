#pragma once

#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

/// Data on a course's camera volume (tagged "Camera_Trigger"): where a camera could be put and how
/// fast. The follow camera hands it to `CameraController::reset_camera`, which keeps its framing.
class ResetCamera : public engine::Behaviour {
 public:
  /// A placement for the camera, set in the course.
  engine::Ref<engine::Transform> camera_position;
  /// Rate of the camera's move to that placement, per second.
  float transition_speed = 1;
};

}  // namespace game
