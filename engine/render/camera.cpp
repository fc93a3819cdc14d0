/*
 * Converts between world space and screen pixels in two stages: a world point is first expressed
 * relative to the camera's position and rotation, then scaled to NDC, where -1 to 1 spans the
 * view. Screen size and aspect are asked of the scene's Screen service on each call, so a resize
 * needs no notice here. Enabling and disabling keep the scene's Cameras registry current, and
 * main() reads from it.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/screen.h"
#include "engine/render/cameras.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
// Keeps a point on the camera plane from dividing by zero; it projects far off screen instead.
constexpr float kMinDepth = 1e-6f;
}  // namespace

void Camera::on_enable() {
  scene().service<Cameras>().add(*this);
}

void Camera::on_disable() {
  // Unlike on_enable, this accepts that the scene has no registry, in which case there is nothing
  // to leave.
  if (auto* cams = scene().find_service<Cameras>()) cams->remove(*this);
}

Camera* Camera::main(Scene& scene) {
  return scene.service<Cameras>().main();
}

Vec2 Camera::screen_size() const {
  return scene().service<Screen>().size();
}

float Camera::aspect() const {
  return scene().service<Screen>().aspect();
}

Vec3 Camera::to_camera_space(Vec3 world) const {
  return inverse(transform().rotation()) * (world - transform().position());
}

Vec2 Camera::to_ndc(Vec3 c) const {
  if (orthographic) return {c.x / (orthographic_size * aspect()), c.y / orthographic_size};
  // The clamp keeps the sign of z. A negative z flips x and y, so callers must check the returned
  // depth before trusting a point behind the camera.
  const float z = std::abs(c.z) < kMinDepth ? (c.z < 0 ? -kMinDepth : kMinDepth) : c.z;
  const float f = 1.0f / std::tan(field_of_view * kDeg2Rad / 2);
  // With a 60 degree field of view f is about 1.732, so at z = 10 a height of 5.77 lands on the
  // top edge, y = 1.
  return {c.x * f / (aspect() * z), c.y * f / z};
}

Mat4 Camera::view_matrix() const {
  Mat4 pose = glm::mat4_cast(transform().rotation());
  pose[3] = Vec4(transform().position(), 1);
  // Our cameras look along +z; the graphics convention looks down -z, so z is mirrored.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projection_matrix() const {
  const float a = aspect();
  if (orthographic)
    return glm::ortho(-orthographic_size * a, orthographic_size * a, -orthographic_size,
                      orthographic_size, near_clip_plane, far_clip_plane);
  return glm::perspective(field_of_view * kDeg2Rad, a, near_clip_plane, far_clip_plane);
}

Vec3 Camera::world_to_viewport_point(Vec3 world) const {
  const Vec3 c = to_camera_space(world);
  const Vec2 ndc = to_ndc(c);
  return {(ndc.x + 1) / 2, (ndc.y + 1) / 2, c.z};
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
  const Vec3 v = world_to_viewport_point(world);
  const Vec2 size = screen_size();
  return {v.x * size.x, v.y * size.y, v.z};
}

Vec3 Camera::screen_to_world_point(Vec3 screen) const {
  const Vec2 size = screen_size();
  const Vec2 ndc{screen.x / size.x * 2 - 1, screen.y / size.y * 2 - 1};
  Vec3 local;
  if (orthographic) {
    local = {ndc.x * orthographic_size * aspect(), ndc.y * orthographic_size, screen.z};
  } else {
    // Undoes to_ndc: t is 1 / f, and multiplying by depth replaces the division. At depth 0 every
    // pixel gives the camera's own position.
    const float t = std::tan(field_of_view * kDeg2Rad / 2);
    local = {ndc.x * t * aspect() * screen.z, ndc.y * t * screen.z, screen.z};
  }
  return transform().position() + transform().rotation() * local;
}

Ray Camera::screen_point_to_ray(Vec2 screen) const {
  const Vec3 near_point = screen_to_world_point({screen.x, screen.y, near_clip_plane});
  if (orthographic) return {near_point, transform().forward()};
  // A second point on the same pixel, one unit deeper, gives the perspective ray its direction.
  const Vec3 far_point = screen_to_world_point({screen.x, screen.y, near_clip_plane + 1});
  return {near_point, normalized(far_point - near_point)};
}

}  // namespace engine
