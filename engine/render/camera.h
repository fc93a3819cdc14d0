#pragma once
// A camera: it looks along its transform's forward (+z) with its up (+y), and projects world
// points to screen pixels (bottom-left origin, y up) with the screen's aspect ratio.

#include "engine/core/math.h"
#include "engine/platform/ray.h"
#include "engine/scene/behaviour.h"

namespace engine {

/// A perspective (or orthographic) camera. Position and rotation come from its transform; its
/// scale is ignored.
class Camera : public Behaviour {
 public:
  /// Vertical field of view in degrees (perspective).
  float field_of_view = 60;
  /// Distance of the near clip plane.
  float near_clip_plane = 0.3f;
  /// Distance of the far clip plane.
  float far_clip_plane = 1000;
  /// Orthographic instead of perspective.
  bool orthographic = false;
  /// Half the view's height in world units (orthographic).
  float orthographic_size = 5;
  /// Cameras draw in ascending depth (for the renderer).
  float depth = 0;
  /// Colour the renderer clears to.
  Color background_color{0.19f, 0.30f, 0.47f, 1};
  /// Layers this camera draws (for the renderer).
  int culling_mask = -1;

  /// Width divided by height of the screen it draws to.
  float aspect() const;
  /// World to eye space in the graphics convention (eye looks down -z, x right, y up).
  Mat4 view_matrix() const;
  /// Eye space to clip space (OpenGL depth range).
  Mat4 projection_matrix() const;

  /// Screen pixels (x, y) of a world point, and in z its distance in front of the camera along the
  /// view direction (negative behind it).
  Vec3 world_to_screen_point(Vec3 world) const;
  /// The same in viewport units: (0, 0) bottom-left, (1, 1) top-right.
  Vec3 world_to_viewport_point(Vec3 world) const;
  /// The world point at screen pixels (x, y) and distance z in front of the camera.
  Vec3 screen_to_world_point(Vec3 screen) const;
  /// The ray from the near plane through a screen point.
  Ray screen_point_to_ray(Vec2 screen) const;

  /// The main camera of a scene: the first enabled camera tagged "MainCamera", otherwise the first
  /// enabled camera; null when there is none.
  static Camera* main(Scene& scene);

  void on_enable() override;
  void on_disable() override;

 private:
  Vec2 screen_size() const;
  Vec3 to_camera_space(Vec3 world) const;
  Vec2 to_ndc(Vec3 camera_space) const;
};

}  // namespace engine
