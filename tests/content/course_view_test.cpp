// What the race camera shows on every shipped course, raced by the autopilot headless through the
// game scene: at every frame of the race the next 15 m of the track ahead of the player's
// character (its lane: the racing line shifted to where it runs across the track) project inside
// the camera's view, and the camera is above every floor it is over and inside no solid box of
// the course. The counts of frames that break either rule are printed per course; both are 0.
// The way ahead is asked of frames where the character races on the track; frames where it is
// knocked out or thrown off the side are counted apart. A racer (bot or player) whose feet sink
// below the track it left, with no floor under it, is taken by a catch volume within about half a
// second, so the rig never follows it down to the floors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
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
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/bots/autopilot.h"
#include "game/bots/bots_manager.h"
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
/// How far below the track it left a body's soles must be for it to be falling (not standing on a
/// platform or an obstacle at the track's height).
constexpr float kSunk = 0.1f;

struct ViewCount {
  int frames = 0;       ///< frames of the race
  int off_track = 0;    ///< frames the player's character was knocked out or off the track
  int off_screen = 0;   ///< frames where some of the next 15 m projects outside the view
  int in_geometry = 0;  ///< frames where the camera is under a floor or inside a solid box
  std::string first_off, first_inside;  ///< what the first bad frame of each kind saw
  int falls = 0;              ///< deaths of racers (bots too) after their body left the track
  float longest_fall = 0;     ///< seconds from leaving the track to the longest of those deaths
  std::string longest_where;  ///< where the body left the track for that fall
  bool finished = false;      ///< whether the player crossed the finish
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

/// The highest top, at most `below`, of the floors of `c` straight under the world point `p` (or
/// within `reach` of being under it, as a body that still rests on a floor's edge), or NaN when
/// there is none.
float floor_top_under(const content::BuiltCourse& c, Vec3 p, float below, float reach = 0) {
  float top = std::numeric_limits<float>::quiet_NaN();
  for (const engine::GameObject* floor : c.floors) {
    const engine::Transform& t = floor->transform();
    const Vec3 local = t.inverse_transform_point(p);
    const Vec3 scale = t.local_scale();
    if (std::fabs(local.x) > 0.5f + reach / scale.x || std::fabs(local.z) > 0.5f + reach / scale.z)
      continue;
    const float y = t.transform_point({local.x, 0.5f, local.z}).y;
    if (y <= below && !(y <= top)) top = y;
  }
  return top;
}

/// One round on course `index` of the shipped files (as round 0 against 15 bots; the tutorial's
/// course as the tutorial), the player's character driven by the autopilot with seed `seed`. The
/// falls of every racer are timed too.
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
  // Every racer's falls off the track: the top of the floor it was last over, and when (negative:
  // not yet) its feet sank below that height clear of every floor's edge, and where.
  struct Faller {
    const game::PlayerController* who;
    float feet;    // from the body's centre down to its soles
    float radius;  // how far past a floor's edge its body can still rest on it
    bool was_racing = false;
    float track_top = 0;
    float left_at = -1;
    Vec3 left_where{0, 0, 0};
  };
  std::vector<Faller> fallers;
  auto add_faller = [&](const game::PlayerController& pc) {
    const auto* capsule = pc.game_object().get_component<engine::CapsuleCollider>();
    fallers.push_back({&pc, capsule->world_height() / 2, capsule->world_radius()});
  };
  add_faller(*g.player);
  for (const auto& bot : g.match->bots_manager->get_player_bots()) add_faller(*bot);
  while (g.match->gameState() == GameState::GO && w.scene.time().time() < end) {
    for (Faller& f : fallers) f.was_racing = f.who->player_state == game::PlayerState::GO;
    w.run_frames(1);
    const float now = w.scene.time().time();
    for (Faller& f : fallers) {
      const game::PlayerState s = f.who->player_state;
      if (f.was_racing && s != game::PlayerState::GO && s != game::PlayerState::WIN &&
          f.left_at >= 0) {
        // Died off the track: a catch volume close under the floors takes it soon.
        ++count.falls;
        if (now - f.left_at > count.longest_fall) {
          count.longest_fall = now - f.left_at;
          count.longest_where = engine::to_string(f.left_where);
        }
      }
      const Vec3 p = f.who->rigidbody->position();
      const float top = floor_top_under(course, p, p.y - f.feet + 0.5f, f.radius);
      if (s != game::PlayerState::GO) {
        f.left_at = -1;
        f.track_top = p.y;
      } else if (!std::isnan(top)) {
        f.left_at = -1;
        f.track_top = top;
      } else if (p.y - f.feet >= f.track_top - kSunk) {
        f.left_at = -1;  // thrown up over the track's height: not falling below it yet
      } else if (f.left_at < 0) {
        f.left_at = now;
        f.left_where = p;
      }
    }
    if (g.match->gameState() != GameState::GO) break;
    ++count.frames;
    const Vec3 body = g.player->rigidbody->position();
    const Vec3 eye = g.camera->transform().position();
    // The lane the character runs in. The way ahead is shown to a character racing on the track:
    // one knocked out, or thrown or fallen off the side, is counted apart.
    const content::RacingLine::Place place = line.place_of(body);
    const float room = line.stretches()[place.stretch].half_width - 0.5f;
    const bool on_track = g.player->player_state == game::PlayerState::GO &&
                          std::fabs(place.side) <= room + 0.5f &&
                          !std::isnan(floor_top_under(course, body, body.y));
    if (!on_track) ++count.off_track;
    const float side = std::clamp(place.side, -room, room);
    for (float t = 0; on_track && t <= kAhead && place.along + t <= line.length(); t += kStep) {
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
    // Eight rounds, every frame of each counted; the autopilot must reach the finish in one at
    // least (a round can also end with the slots filled or the lives spent).
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
      const ViewCount c = race(k, seed);
      total.frames += c.frames;
      total.off_track += c.off_track;
      total.off_screen += c.off_screen;
      total.in_geometry += c.in_geometry;
      if (total.first_off.empty()) total.first_off = c.first_off;
      if (total.first_inside.empty()) total.first_inside = c.first_inside;
      total.falls += c.falls;
      if (c.longest_fall > total.longest_fall) {
        total.longest_fall = c.longest_fall;
        total.longest_where = c.longest_where;
      }
      finished = finished || c.finished;
    }
    std::printf(
        "%-28s %6d frames raced (%d knocked out or off the track), %d with the track ahead off "
        "screen, %d with the camera "
        "under a floor or in a solid; %d falls off the track, the longest %.2f s to the catch\n",
        files[k].filename().string().c_str(), total.frames, total.off_track, total.off_screen,
        total.in_geometry, total.falls, total.longest_fall);
    EXPECT_TRUE(finished) << files[k] << ": the autopilot never reached the finish";
    EXPECT_GT(total.frames, 600) << files[k];
    EXPECT_EQ(total.off_screen, 0) << files[k] << ": " << total.first_off;
    EXPECT_EQ(total.in_geometry, 0) << files[k] << ": " << total.first_inside;
    // The rig follows a fall no further than a little below the track: a body off its edge is
    // taken within about half a second; one a hit throws far out past the side falls for longer
    // (0.9 s, once in twenty rounds of Volcano Summit).
    EXPECT_LT(total.longest_fall, 1.0f)
        << files[k] << ": a racer sank below the track at " << total.longest_where << " and fell "
        << total.longest_fall << " s before a catch volume took it";
  }
}

}  // namespace
