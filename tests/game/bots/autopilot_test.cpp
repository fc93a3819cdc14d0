// The autopilot on a small course under real physics: a floor, a gap, a wall, navigation zones
// and a finish. It plays through a real on-screen stick and jump button, so what is tested is the
// whole road from its decisions to the character's movement.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/bots/autopilot.h"
#include "game/bots/bot_zone.h"
#include "game/camera/camera_controller.h"
#include "game/character/character_template.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "test_world.h"
#include "ui_box.h"

namespace {

/// One course: the floor pieces along +z, zones between them and the finish at the far end.
struct Course {
  /// Floor pieces as (start z, end z).
  std::vector<std::pair<float, float>> floors;
  /// A wall across the track at this z (none when 0): 0.6 m high, to be jumped over.
  float wall_z = 0;
  /// Bump volumes (z of their centre).
  std::vector<float> bumps;
  /// Side offset of each zone after the first: the zones zigzag so the steering has to follow.
  float zigzag = 0;
};

struct AutopilotWorld {
  TestWorld w;
  game::GameplayController* match = nullptr;
  game::PlayerInput* input = nullptr;
  game::VirtualStick* stick = nullptr;
  engine::RectTransform* jump_rect = nullptr;
  game::PlayerController* player = nullptr;
  game::Autopilot* pilot = nullptr;
  float finish_z = 0;

  /// `tune` sets the autopilot up before the start signal.
  explicit AutopilotWorld(const Course& course,
                          const std::function<void(game::Autopilot&)>& tune = nullptr) {
    engine::GameObject& gameplay = w.make("Gameplay");
    match = &gameplay.add_component<game::GameplayController>();

    // The touch controls on an overlay canvas, one unit per screen pixel.
    engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
    engine::GameObject& controls =
        ui_box(w.scene, "Controls", {0, 0, 1080, 1920}, canvas.transform()).game_object();
    input = &controls.add_component<game::PlayerInput>();
    engine::GameObject& area =
        ui_box(w.scene, "Stick", {0, 0, 540, 900}, controls.transform()).game_object();
    area.add_component<engine::Image>();
    stick = &area.add_component<game::VirtualStick>();
    stick->base_transform = ui_box(w.scene, "Base", {170, 300, 200, 200}, area.transform());
    stick->tip_transform = ui_box(w.scene, "Tip", {230, 360, 80, 80}, area.transform());
    input->virtual_stick = *stick;
    jump_rect = &ui_box(w.scene, "Jump", {780, 200, 220, 220}, controls.transform());
    jump_rect->game_object().add_component<engine::Image>();
    auto& jump = jump_rect->game_object().add_component<engine::Button>();
    jump.on_click.add_listener([this] { input->on_fire_button(true); });

    engine::GameObject& rig_go = w.make("CameraRig");
    auto& rig = rig_go.add_component<game::CameraController>();
    rig.tr_camera = w.make("Camera", &rig_go, {0, 5, -10}).transform();
    match->player_input = *input;
    match->camera_controller = rig;

    const int ground = engine::layers().name_to_layer("Ground");
    for (const auto& [z0, z1] : course.floors) {
      engine::GameObject& g = w.make("Floor", nullptr, {0, -0.5f, (z0 + z1) / 2});
      g.set_layer(ground);
      g.add_component<engine::BoxCollider>().set_size({12, 1, z1 - z0});
      finish_z = z1 - 3;
    }
    if (course.wall_z != 0) {
      engine::GameObject& wall = w.make("Wall", nullptr, {0, 0.3f, course.wall_z});
      wall.set_layer(ground);
      wall.add_component<engine::BoxCollider>().set_size({12, 0.6f, 0.6f});
    }
    for (const float z : course.bumps) volume("Bump", "Bot_Bump", {0, 0.5f, z}, {12, 1, 1});
    volume("Finish", "Finish_Trigger", {0, 1, finish_z}, {12, 3, 1});
    volume("Catch", "Obstacle_Trigger", {0, -6, 30}, {200, 1, 200});

    // Zones every 8 m from the start to the finish, each leading to the next.
    std::vector<game::BotZone*> zones;
    int i = 0;
    for (float z = 0; z < finish_z; z += 8, ++i) {
      const float x = i == 0 ? 0 : (i % 2 ? course.zigzag : -course.zigzag);
      engine::GameObject& g = volume("Zone", "Bot_Zone", {x, 1, z}, {4, 3, 3});
      zones.push_back(&g.add_component<game::BotZone>());
    }
    engine::GameObject& last = volume("Zone", "Bot_Zone", {0, 1, finish_z + 1}, {8, 3, 3});
    zones.push_back(&last.add_component<game::BotZone>());
    for (std::size_t k = 0; k + 1 < zones.size(); ++k) zones[k]->next_zone.push_back(*zones[k + 1]);

    engine::GameObject& character = w.scene.instantiate(*game::make_character_template());
    player = character.get_component<game::PlayerController>();
    pilot = &character.add_component<game::Autopilot>();
    pilot->stick = *stick;
    pilot->jump_button = *jump_rect;
    if (tune) tune(*pilot);
    player->first_init(0, false);
    player->set_ready({0, 1, 0}, engine::identity());
    w.run_frames(3);
    player->set_go();
  }

  engine::GameObject& volume(const std::string& name, const std::string& tag, engine::Vec3 c,
                             engine::Vec3 size) {
    engine::GameObject& g = w.make(name, nullptr, c);
    g.set_tag(tag);
    auto& box = g.add_component<engine::BoxCollider>();
    box.set_size(size);
    box.set_is_trigger(true);
    return g;
  }

  /// Runs until the character has crossed the finish (it leaves GO there) or `seconds` pass.
  bool finishes_within(float seconds) {
    const float end = w.scene.time().time() + seconds;
    while (w.scene.time().time() < end) {
      w.run_frames(1);
      if (player->player_state != game::PlayerState::GO &&
          player->rigidbody->position().z > finish_z - 1)
        return true;
    }
    return false;
  }
};

}  // namespace

TEST(Autopilot, FollowsTheZonesThroughTheStickToTheFinish) {
  Course course;
  course.floors = {{-5, 60}};
  course.zigzag = 3;
  AutopilotWorld world(course);
  float widest = 0;
  const float end = 40;
  bool finished = false;
  while (world.w.scene.time().time() < end && !finished) {
    world.w.run_frames(1);
    widest = std::max(widest, std::abs(world.player->rigidbody->position().x));
    finished = world.player->player_state != game::PlayerState::GO;
  }
  EXPECT_TRUE(finished) << "at " << engine::to_string(world.player->rigidbody->position());
  EXPECT_GT(widest, 1.5f) << "it should weave through the zigzag of zones";
  EXPECT_EQ(world.stick->velocity, 0) << "the finger leaves the stick after the finish";
}

TEST(Autopilot, JumpsAGapItSeesComingAndAWallThatStopsIt) {
  struct Case {
    std::string name;
    Course course;
  };
  Course gap;
  gap.floors = {{-5, 20}, {22.2f, 50}};
  Course wall;
  wall.floors = {{-5, 50}};
  wall.wall_z = 15;
  Course bump;
  bump.floors = {{-5, 50}};
  bump.bumps = {10};
  for (const Case& c : {Case{"gap", gap}, Case{"wall", wall}, Case{"bump volume", bump}}) {
    AutopilotWorld world(c.course);
    EXPECT_TRUE(world.finishes_within(40))
        << c.name << ": stuck at " << engine::to_string(world.player->rigidbody->position());
    EXPECT_GE(world.pilot->jumps(), 1) << c.name;
  }
}

TEST(Autopilot, LetsGoOfTheControlsWhileTheCharacterIsNotRacing) {
  Course course;
  course.floors = {{-5, 60}};
  AutopilotWorld world(course);
  world.w.run_frames(30);
  EXPECT_GT(world.stick->velocity, 0.99f) << "full deflection while racing";
  world.player->set_lost();
  world.w.run_frames(3);
  EXPECT_EQ(world.stick->velocity, 0);
  EXPECT_EQ(world.stick->axis, engine::Vec2(0, 0));
}

namespace {

/// The angle between two stick directions, in degrees.
float degrees_between(engine::Vec2 a, engine::Vec2 b) {
  const float la = engine::length(a), lb = engine::length(b);
  if (la == 0 || lb == 0) return 180;
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * 57.29578f;
}

TEST(Autopilot, SetsOffAndTurnsForTheNextZoneOnlyAfterItsReactionTime) {
  struct Case {
    float reaction;
    float sets_off_after;  // it is still standing this long after the start signal
    float sets_off_by;     // and running by then
    float turns_after;     // after a zone is reached it still runs the old way this long
    float turns_by;        // and has turned by then
  };
  // A reaction takes between half and one and a half times `reaction_time`.
  for (const Case& c : {Case{0, 0, 0.1f, 0, 0.15f}, Case{0.6f, 0.25f, 0.95f, 0.25f, 0.95f}}) {
    Course course;
    course.floors = {{-5, 80}};
    course.zigzag = 3;
    AutopilotWorld world(course, [&](game::Autopilot& p) {
      p.reaction_time = c.reaction;
      p.steering_noise = 0;  // so the stick turns only for a new zone
    });
    const float start = world.w.scene.time().time();
    float set_off = -1;
    while (set_off < 0 && world.w.scene.time().time() < start + 2) {
      world.w.run_frames(1);
      if (world.stick->velocity > 0) set_off = world.w.scene.time().time() - start;
    }
    EXPECT_GE(set_off, c.sets_off_after) << "reaction " << c.reaction;
    EXPECT_LE(set_off, c.sets_off_by) << "reaction " << c.reaction;

    // Past the first zones, on the straight: wait for the next change of zone.
    world.w.run_frames(120);
    const game::BotZone* heading = world.pilot->heading();
    engine::Vec2 before = world.stick->axis;
    while (world.pilot->heading() == heading && world.w.scene.time().time() < start + 20) {
      before = world.stick->axis;
      world.w.run_frames(1);
    }
    ASSERT_NE(world.pilot->heading(), heading) << "it should reach the next zone";
    const float reached = world.w.scene.time().time();
    float turned = -1;
    while (turned < 0 && world.w.scene.time().time() < reached + 2) {
      if (degrees_between(world.stick->axis, before) > 10)
        turned = world.w.scene.time().time() - reached;
      else
        world.w.run_frames(1);
    }
    EXPECT_GE(turned, c.turns_after) << "reaction " << c.reaction;
    EXPECT_LE(turned, c.turns_by) << "reaction " << c.reaction;
  }
}

}  // namespace
