#pragma once

#include "engine/render/particle_effect.h"
#include "engine/scene/behaviour.h"
#include "game/camera/reset_camera.h"

namespace game {

/// Marks a course's finish line and holds its effect and camera settings for the course's data.
/// The finish itself is detected by the character through volumes tagged "Finish_Trigger".
class FinishLine : public engine::Behaviour {
 public:
  /// The finish line's effect.
  engine::Ref<engine::ParticleEffect> fx;
  /// Camera settings for the finish seen from the ground.
  engine::Ref<ResetCamera> reset_camera;
  /// A second set of camera settings, for the aerial view of the finish.
  engine::Ref<ResetCamera> reset_camera_arial;
};

}  // namespace game
