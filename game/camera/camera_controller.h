#pragma once

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/transform.h"

namespace game {

class ResetCamera;

/// The follow camera rig. This behaviour sits on the pivot, which is moved onto the followed
/// transform and turned towards a target rotation; the camera is a child whose local position
/// (the viewing offset) eases towards a target offset. All of it runs in the late frame tick, so
/// the rig sees where the target's own frame tick left it.
class CameraController : public engine::Behaviour {
 public:
  /// Rate of the pivot's follow, per second; 0 or less follows rigidly.
  float follow_speed = 5;
  /// Rate of the pivot's turn towards `camera_target_rot`, per second.
  float follow_rot_speed = 1;
  /// Scale of the screen-ratio zoom applied on creation.
  float zoom_factor = 10;
  /// Whether the camera's distance is set from the screen's ratio on creation.
  bool dynamic_zoom = true;
  /// The camera's own transform, a child of the pivot.
  engine::Ref<engine::Transform> tr_camera;
  /// The camera's target local position (offset from the pivot). The match controller writes it
  /// directly when it puts the camera back at its default distance.
  engine::Vec3 camera_target_pos{0};
  /// The camera's local position after the creation-time zoom.
  engine::Vec3 camera_default_pos{0};
  /// The pivot's target world rotation. The match controller writes it directly for the race.
  engine::Quat camera_target_rot{1, 0, 0, 0};
  /// Rate at which the camera's local position eases to `camera_target_pos`, per second.
  float transition_speed = 2;
  /// Follow mode: true eases a fraction of the distance each tick, false flies a straight line
  /// from where the pivot stood when the target was set, in 1 / `follow_speed` seconds.
  bool slerp = true;

  /// Takes the target rotation from the camera, applies the screen-ratio zoom, records the
  /// default offset and logs it.
  void awake() override;
  /// Eases the camera's offset, moves and turns the pivot; inert until a target is set.
  void late_update() override;
  /// A camera volume entered by the rig hands its `ResetCamera` to `reset_camera`.
  void on_trigger_enter(engine::Collider& other) override;

  /// Follows `target_to_follow` from now on, remembering where the pivot stands. `snap` puts the
  /// pivot on the target at once and makes the linear mode follow rigidly from the start.
  void set_target(engine::Ref<engine::Transform> target_to_follow, bool snap);
  /// Puts the pivot on the target's world position (if there is a target); the follow state is
  /// left as it is.
  void snap_to_target();
  /// Sets the camera's target offset; `snap` puts the camera there at once.
  void set_camera_target(engine::Vec3 pos, bool snap);
  /// Sets the pivot's target rotation from Euler angles in degrees; `snap` turns it at once.
  void set_camera_rot_target(engine::Vec3 rot_vec, bool snap);
  /// Takes a camera volume's settings; the rig keeps its framing whatever they hold.
  void reset_camera(ResetCamera* rc);

  /// The followed transform, or null.
  engine::Transform* get_target() const { return target.get(); }
  /// The pivot position computed in the last late tick.
  engine::Vec3 get_target_pos() const { return target_pos; }
  /// Where the pivot stood when the target was last set.
  engine::Vec3 get_original_pos() const { return original_pos; }
  /// Progress of the timed linear mode (2 after a snapped `set_target`).
  float get_flerp() const { return flerp; }

 private:
  engine::Ref<engine::Transform> target;
  engine::Vec3 target_pos{0};
  engine::Vec3 original_pos{0};
  float flerp = 0;
};

}  // namespace game
