#include "game/camera/camera_controller.h"

#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/camera/reset_camera.h"
#include "game/flow/gameplay_controller.h"

namespace game {

namespace {

// A factor of 1 or more lands exactly on `b`: a + (b - a) can miss it by a rounding step, and
// the rig promises to sit on its target once the easing has caught up.
engine::Vec3 ease(engine::Vec3 a, engine::Vec3 b, float t) {
  return t >= 1 ? b : engine::lerp(a, b, t);
}

engine::Quat ease(engine::Quat a, engine::Quat b, float t) {
  return t >= 1 ? b : engine::lerp(a, b, t);
}

}  // namespace

void CameraController::awake() {
  if (!tr_camera) return;
  camera_target_rot = tr_camera->local_rotation();
  engine::Vec3 offset = tr_camera->local_position();
  if (dynamic_zoom) {
    // Taller screens see less of the course sideways, so the camera backs off with the ratio.
    const engine::Screen& screen = scene().service<engine::Screen>();
    offset.z =
        -(static_cast<float>(screen.height()) / static_cast<float>(screen.width())) * zoom_factor;
    tr_camera->set_local_position(offset);
  }
  camera_target_pos = offset;
  camera_default_pos = offset;
  engine::debug_log("Camera local position " + engine::to_string(offset));
}

void CameraController::late_update() {
  const engine::Transform* followed = target.get();
  if (!followed) return;
  const float dt = time().delta_time();

  if (tr_camera)
    tr_camera->set_local_position(
        ease(tr_camera->local_position(), camera_target_pos, dt * transition_speed));

  const engine::Vec3 goal = followed->position();
  if (follow_speed <= 0) {
    target_pos = goal;
  } else if (slerp) {
    target_pos = ease(transform().position(), goal, dt * follow_speed);
  } else if (flerp <= 1) {
    // The far end of the line is the target's position now, so the flight ends on a target
    // that moved meanwhile.
    target_pos = ease(original_pos, goal, flerp);
    flerp += dt * follow_speed;
  } else {
    target_pos = goal;
  }

  transform().set_rotation(ease(transform().rotation(), camera_target_rot, dt * follow_rot_speed));
  transform().set_position(target_pos);
}

void CameraController::on_trigger_enter(engine::Collider& other) {
  // Camera volumes count only while a round is prepared or racing: the flights of matchmaking
  // and the countdown pass through them without taking them.
  const GameplayController* match = GameplayController::instance.get();
  if (!match) return;
  const GameState state = match->gameState();
  if (state != GameState::READY && state != GameState::GO) return;
  engine::GameObject& volume = other.game_object();
  if (!volume.compare_tag("Camera_Trigger")) return;
  reset_camera(volume.get_component<ResetCamera>());
}

void CameraController::set_target(engine::Ref<engine::Transform> target_to_follow, bool snap) {
  target = std::move(target_to_follow);
  original_pos = transform().position();
  if (snap) {
    snap_to_target();
    flerp = 2;
  } else {
    flerp = 0;
  }
}

void CameraController::snap_to_target() {
  if (const engine::Transform* followed = target.get())
    transform().set_position(followed->position());
}

void CameraController::set_camera_target(engine::Vec3 pos, bool snap) {
  camera_target_pos = pos;
  if (snap && tr_camera) tr_camera->set_local_position(pos);
}

void CameraController::set_camera_rot_target(engine::Vec3 rot_vec, bool snap) {
  camera_target_rot = engine::euler(rot_vec);
  if (snap) transform().set_rotation(camera_target_rot);
}

void CameraController::reset_camera(ResetCamera* /*rc*/) {
  // The follow framing is kept through camera volumes: their settings are accepted and left
  // unused, so a course can carry them without changing how the race is filmed.
}

}  // namespace game
