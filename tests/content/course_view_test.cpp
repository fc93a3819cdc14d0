// What the race camera shows on every shipped course, raced by the autopilot headless through the
// game scene: at every frame of the race the next 15 m of the track ahead of the player's
// character (its lane: the racing line shifted to where it runs across the track) project inside
// the camera's view, and the camera is above every floor it is over and inside no solid box of
// the course. The counts of frames that break either rule are printed per course; both are 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ad_network_scope.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "content/game_scene.h"
#include "content/racing_line.h"
#include "engine/ads/test_ad_network.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/bots/autopilot.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/profile/data_manager.h"
#include "test_world.h"

namespace {

using engine::Vec3;
using game::GameState;

/// How far ahead of the character the track must be on screen, and in what steps it is probed.
constexpr float kAhead = 15;
constexpr float kStep = 0.5f;

struct ViewCount {
  int frames = 0;       ///< frames of the race
  int off_screen = 0;   ///< frames where some of the next 15 m projects outside the view
  int in_geometry = 0;  ///< frames where the camera is under a floor or inside a solid box
  std::string first_off, first_inside;  ///< what the first bad frame of each kind saw
  bool finished = false;                ///< whether the player crossed the finish
};

/// Whether the world point `p` lies inside the collider box of `go` grown by `margin`.
bool inside(const engine::GameObject& go, Vec3 p, float margin) {
  const auto* box = go.get_component<engine::BoxCollider>();
  const engine::Transform& t = go.transform();
  const Vec3 local = t.inverse_transform_point(p);
  const Vec3 scale = t.local_scale();
  const Vec3 half = box->size() * 0.5f;
  return std::fabs(local.x) * scale.x <= half.x * scale.x + margin &&
         std::fabs(local.y) * scale.y <= half.y * scale.y + margin &&
         std::fabs(local.z) * scale.z <= half.z * scale.z + margin;
}

/// One round on course `index` of the shipped files (as round 0 against 15 bots; the tutorial's
/// course as the tutorial), the player's character driven by the autopilot with seed `seed`.
ViewCount race(std::size_t index, std::uint64_t seed) {
  auto net = std::make_shared<engine::ads::TestAdNetwork>();
  AdNetworkScope scope{net};
  TestWorld w(seed);
  std::vector<std::filesystem::path> files = content::shipped_course_files();
  if (index > 0) {
    files[1] = files[index];
    files[2] = files[index];
    game::DataManager::instance().user_data.tuto_done = true;
  }
  const auto settings = content::CourseFile::read(files[index]);
  EXPECT_TRUE(settings.course);
  if (!settings.course) return {};
  const content::RacingLine line = content::RacingLine::of(*settings.course);
  content::GameSceneOptions options;
  options.course_files = files;
  content::GameScene g = content::build_game_scene(w.scene, options);
  auto& pilot = g.player->game_object().add_component<game::Autopilot>();
  pilot.stick = *g.stick;
  pilot.jump_button = *g.jump_button;
  pilot.seed = seed;
  const content::BuiltCourse& course = g.courses[index > 0 ? 1 : 0];
  std::vector<const engine::GameObject*> solids;
  for (const auto* box : course.root->get_components_in_children<engine::BoxCollider>(true))
    if (!box->is_trigger()) solids.push_back(&box->game_object());

  w.run_seconds(1.2f);
  w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MainMenu/Play");
  while (g.match->gameState() != GameState::GO && w.scene.time().time() < 30) w.run_frames(1);
  ViewCount count;
  const float end = w.scene.time().time() + 200;
  while (g.match->gameState() == GameState::GO && w.scene.time().time() < end) {
    w.run_frames(1);
    if (g.match->gameState() != GameState::GO) break;
    ++count.frames;
    const Vec3 body = g.player->rigidbody->position();
    const Vec3 eye = g.camera->transform().position();
    // The lane the character runs in, kept on the track.
    const content::RacingLine::Place place = line.place_of(body);
    const float room = line.stretches()[place.stretch].half_width - 0.5f;
    const float side = std::clamp(place.side, -room, room);
    for (float t = 0; t <= kAhead && place.along + t <= line.length(); t += kStep) {
      const Vec3 q = line.point_at(place.along + t, side);
      const Vec3 v = g.camera->world_to_viewport_point(q);
      if (v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1) continue;
      if (count.off_screen++ == 0)
        count.first_off = "at " + engine::to_string(body) + " the point " + engine::to_string(q) +
                          " " + std::to_string(t) + " m ahead shows at " + engine::to_string(v);
      break;
    }
    bool bad = false;
    for (const engine::GameObject* floor : course.floors) {
      const Vec3 local = floor->transform().inverse_transform_point(eye);
      if (std::fabs(local.x) > 0.5f || std::fabs(local.z) > 0.5f) continue;
      // Over this floor: the camera must be above its top (and clear of it by the near plane).
      const float above = (local.y - 0.5f) * floor->transform().local_scale().y;
      if (above < g.camera->near_clip_plane) bad = true;
    }
    for (const engine::GameObject* solid : solids)
      if (solid->active_in_hierarchy() && inside(*solid, eye, g.camera->near_clip_plane))
        bad = true;
    if (bad && count.in_geometry++ == 0)
      count.first_inside =
          "the camera at " + engine::to_string(eye) + ", the body at " + engine::to_string(body);
  }
  count.finished = g.match->gameState() == GameState::CLEARED;
  return count;
}

TEST(CourseView, TheTrackAheadIsOnScreenAndTheCameraAboveTheFloorsOnEveryCourse) {
  const auto files = content::shipped_course_files();
  for (std::size_t k = 0; k < files.size(); ++k) {
    ViewCount total;
    bool finished = false;
    // Seeds until the autopilot has raced the course to its finish once (a round can also end
    // with the slots filled or the lives spent), every frame of every round counted.
    for (std::uint64_t seed = 1; seed <= 4 && !finished; ++seed) {
      const ViewCount c = race(k, seed);
      total.frames += c.frames;
      total.off_screen += c.off_screen;
      total.in_geometry += c.in_geometry;
      if (total.first_off.empty()) total.first_off = c.first_off;
      if (total.first_inside.empty()) total.first_inside = c.first_inside;
      finished = c.finished;
    }
    std::printf(
        "%-28s %6d frames raced, %d with the track ahead off screen, %d with the camera "
        "under a floor or in a solid\n",
        files[k].filename().string().c_str(), total.frames, total.off_screen, total.in_geometry);
    EXPECT_TRUE(finished) << files[k] << ": the autopilot never reached the finish";
    EXPECT_GT(total.frames, 600) << files[k];
    EXPECT_EQ(total.off_screen, 0) << files[k] << ": " << total.first_off;
    EXPECT_EQ(total.in_geometry, 0) << files[k] << ": " << total.first_inside;
  }
}

}  // namespace
