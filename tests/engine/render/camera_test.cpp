/*
 * Checks how a camera maps world points to screen pixels and back, and which camera a scene takes
 * as its main one. Expected values come from the geometry of the view: with 60 degrees of height,
 * half the view is tan(30 degrees) times the depth. Screen points hold pixels from the bottom-left
 * in x and y and the depth along the view in z, which is what lets screen_to_world_point undo the
 * projection.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "test_world.h"

using namespace engine;

namespace {
// The tolerance is absolute and applies to each component, so pixel results take a looser one than
// unit directions.
void expect_near(Vec3 a, Vec3 b, float eps, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}
// Members are initialised in the order declared, and each one uses the one before it, so they
// can't be reordered.
struct CameraScene {
  TestWorld w;
  GameObject& go = w.make("Camera");
  Camera& cam = go.add_component<Camera>();
};
}  // namespace

TEST(Camera, ProjectsWorldPointsToScreenPixels) {
  CameraScene s;  // at the origin looking along +z, 60 degrees high, 1080 x 1920
  // Half the view's height at a depth of 1; at depth z the top edge is at y = t * z and the right
  // edge at x = t * aspect * z.
  const float t = std::tan(30 * kDeg2Rad);
  const float aspect = 1080.0f / 1920.0f;
  struct Case {
    const char* name;
    Vec3 world;
    // Halfway up at depth 5, y = t * 2.5 is half of the half height, so the pixel is 960 + 960 / 2
    // = 1440.
    Vec3 screen;
  } cases[] = {
      {"straight ahead", {0, 0, 10}, {540, 960, 10}},
      {"top edge", {0, t * 10, 10}, {540, 1920, 10}},
      {"bottom-left corner", {-t * aspect * 20, -t * 20, 20}, {0, 0, 20}},
      {"right edge, halfway up", {t * aspect * 5, t * 2.5f, 5}, {1080, 1440, 5}},
      {"behind the camera", {0, 0, -4}, {540, 960, -4}},
  };
  for (const auto& c : cases)
    expect_near(s.cam.world_to_screen_point(c.world), c.screen, 1e-2f, c.name);
  expect_near(s.cam.world_to_viewport_point({0, t * 10, 10}), {0.5f, 1, 10}, 1e-5f, "viewport");
}

TEST(Camera, FollowsItsTransformAndTheScreen) {
  CameraScene s;
  s.go.transform().set_position({0, 5, -10});
  // Comes after set_position, because the rotation depends on where the camera stands.
  s.go.transform().look_at({3, 1, 4});
  expect_near(s.cam.world_to_screen_point({3, 1, 4}),
              {540, 960, distance(Vec3(0, 5, -10), Vec3(3, 1, 4))}, 1e-2f,
              "what it looks at is in the centre");
  const Vec3 right_of_target = Vec3(3, 1, 4) + s.go.transform().right();
  EXPECT_GT(s.cam.world_to_screen_point(right_of_target).x, 540) << "its right is screen right";

  s.go.transform().set_position({0, 0, 0});
  s.go.transform().set_rotation(identity());
  // Only the screen changes; the camera has to pick up the new aspect without being told.
  s.w.scene.service<Screen>().set_size(1920, 1080);
  EXPECT_FLOAT_EQ(s.cam.aspect(), 1920.0f / 1080.0f);
  const float t = std::tan(30 * kDeg2Rad);
  expect_near(s.cam.world_to_screen_point({t * 16.0f / 9.0f * 10, 0, 10}), {1920, 540, 10}, 1e-2f,
              "landscape edge");
}

TEST(Camera, ScreenPointsGoBackToTheWorld) {
  CameraScene s;
  s.go.transform().set_position({2, 3, -8});
  s.go.transform().set_rotation(euler(15, 30, 0));
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(4, 1, 3), Vec3(-2, 6, 10)}) {
    const Vec3 screen = s.cam.world_to_screen_point(p);
    expect_near(s.cam.screen_to_world_point(screen), p, 1e-3f, "round trip");
    // Vec2 drops the depth, so the ray fixes a line through the point but not the distance along
    // it.
    const Ray ray = s.cam.screen_point_to_ray(Vec2(screen));
    const Vec3 to_p = p - ray.origin;
    // With a unit direction, the length of the cross product is the point's distance from the
    // ray's line; the dot product then rules out a point behind the origin.
    EXPECT_NEAR(length(cross(to_p, ray.direction)), 0, 1e-3f) << "the ray passes through the point";
    EXPECT_GT(dot(to_p, ray.direction), 0);
  }
  const Ray centre = s.cam.screen_point_to_ray({540, 960});
  expect_near(centre.direction, s.go.transform().forward(), 1e-5f, "centre ray looks forward");
  expect_near(centre.origin,
              s.go.transform().position() + s.go.transform().forward() * s.cam.near_clip_plane,
              1e-4f, "from the near plane");
}

TEST(Camera, MatricesAgreeWithTheProjection) {
  CameraScene s;
  s.go.transform().set_position({1, 2, -5});
  s.go.transform().set_rotation(euler(10, -20, 5));
  const Vec3 p{0.5f, 1, 3};
  const Vec4 clip = s.cam.projection_matrix() * s.cam.view_matrix() * Vec4(p, 1);
  // Dividing by w gives -1 to 1 across the view, so (ndc + 1) / 2 times the screen size is a
  // pixel: 0 becomes 540 in x.
  const Vec2 ndc = Vec2(clip) / clip.w;
  const Vec3 screen = s.cam.world_to_screen_point(p);
  EXPECT_NEAR((ndc.x + 1) / 2 * 1080, screen.x, 1e-2f);
  EXPECT_NEAR((ndc.y + 1) / 2 * 1920, screen.y, 1e-2f);
  EXPECT_GT(clip.z / clip.w, -1);
  EXPECT_LT(clip.z / clip.w, 1);
}

TEST(Camera, OrthographicViewsKeepSizes) {
  CameraScene s;
  s.cam.orthographic = true;
  // Half the view's height in world units, so y = 5 is the top edge at both depths below.
  s.cam.orthographic_size = 5;
  expect_near(s.cam.world_to_screen_point({0, 5, 1}), {540, 1920, 1}, 1e-3f, "top");
  expect_near(s.cam.world_to_screen_point({0, 5, 100}), {540, 1920, 100}, 1e-3f, "no perspective");
  const Ray r = s.cam.screen_point_to_ray({0, 0});
  expect_near(r.direction, {0, 0, 1}, 1e-6f, "parallel rays");
  // The bottom-left corner on the near plane: x is -5 * 0.5625 = -2.8125.
  expect_near(r.origin, {-5 * 1080.0f / 1920, -5, 0.3f}, 1e-4f, "ray origin");
}

TEST(Camera, MainPrefersTheTaggedEnabledCamera) {
  TestWorld w;
  EXPECT_EQ(Camera::main(w.scene), nullptr);
  Camera& ui = w.make("UICamera").add_component<Camera>();
  Camera& main = w.make("Main").add_component<Camera>();
  main.game_object().set_tag("MainCamera");
  w.run_frames(1);
  EXPECT_EQ(Camera::main(w.scene), &main);
  // No frame runs between the changes from here on, so main() must reflect the enabled and active
  // state at the moment of the call.
  main.set_enabled(false);
  EXPECT_EQ(Camera::main(w.scene), &ui);
  ui.game_object().set_active(false);
  EXPECT_EQ(Camera::main(w.scene), nullptr);
  main.set_enabled(true);
  EXPECT_EQ(Camera::main(w.scene), &main);
}
