// One game step of a race: 16 racing characters (15 bots on their zone graph and the player's on
// a held stick) over a course of 300 static boxes with 20 shuttling obstacles and 40 trigger
// volumes (navigation zones, checkpoints, slime and boost pads). Measured as the whole frame
// tick of the game at the fixed step (the bots' steering, the ground probes, the action machine,
// the drive, the physics step, the contacts and the obstacles' own behaviours), and, in the same
// run, as bare Bullet stepping the same bodies with the same ground rays; the ratio is printed.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bullet_reference_scene.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "game/bots/bot_zone.h"
#include "game/bots/bots_manager.h"
#include "game/bots/check_point_zone.h"
#include "game/camera/camera_controller.h"
#include "game/character/character_template.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/course/translate_obstacle.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"

namespace {

using engine::Vec3;

constexpr float kDt = 0.02f;
constexpr int kWarmUpSteps = 150;
constexpr float kEndZ = 185;
constexpr float kShuttleSpeed = 0.5f;  // legs per second
constexpr std::array<std::array<float, 2>, 5> kProbes = {
    {{0, 0}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}};

struct Box {
  Vec3 center, size;
};

/// The course: 6 × 50 floor tiles of 4 m, 20 obstacles shuttling across it, 40 trigger volumes
/// (20 navigation zones, 10 checkpoints, 5 slime patches, 5 boost pads), 16 start points.
struct Course {
  std::vector<Box> tiles, obstacles, zones, checkpoints, slimes, pads;
  std::vector<Vec3> starts;
  Course() {
    for (int row = 0; row < 50; ++row)
      for (int col = 0; col < 6; ++col)
        tiles.push_back({{-10.0f + 4.0f * col, -0.25f, 4.0f * row}, {4, 0.5f, 4}});
    for (int k = 0; k < 20; ++k)
      obstacles.push_back({{-8, 0.75f, 12.0f + 9.0f * k}, {2, 1.5f, 0.6f}});
    for (int k = 0; k < 20; ++k) zones.push_back({{0, 1.5f, 5.0f + 9.5f * k}, {22, 3, 4}});
    for (int k = 0; k < 10; ++k) checkpoints.push_back({{0, 1.5f, 4.0f + 19.0f * k}, {22, 3, 3}});
    for (int k = 0; k < 5; ++k) slimes.push_back({{-6, 0.5f, 30.0f + 35.0f * k}, {6, 1, 6}});
    for (int k = 0; k < 5; ++k) pads.push_back({{6, 0.5f, 45.0f + 35.0f * k}, {4, 1, 4}});
    for (int i = 0; i < 16; ++i)
      starts.push_back({-9.0f + 1.2f * static_cast<float>(i), 1.05f, 2.0f + 0.5f * (i % 3)});
  }
  /// Where shuttle k is at time t (a triangle wave across the course, one leg per 2 s).
  static Vec3 obstacle_at(const Box& b, float t) {
    float u = std::fmod(t * kShuttleSpeed, 2.0f);
    if (u > 1) u = 2 - u;
    return {-8 + 16 * u, b.center.y, b.center.z};
  }
};

const Course& course() {
  static const Course c;
  return c;
}

/// The race through the game: the match object, the roster, the player's character.
struct GameRace {
  engine::Scene scene;
  engine::PhysicsWorld& physics = scene.service<engine::PhysicsWorld>();
  game::GameplayController* match = nullptr;
  game::BotsManager* roster = nullptr;
  game::VirtualStick* stick = nullptr;
  std::vector<game::PlayerController*> racers;

  GameRace() {
    const Course& c = course();
    engine::random().set_seed(7);
    scene.mutable_time().set_fixed_delta_time(kDt);
    const int ground = engine::layers().name_to_layer("Ground");
    engine::GameObject& gameplay = scene.create_object("Gameplay");
    match = &gameplay.add_component<game::GameplayController>();
    engine::GameObject& controls = scene.create_object("Controls");
    auto& input = controls.add_component<game::PlayerInput>();
    stick =
        &scene.create_object("Stick", &controls.transform()).add_component<game::VirtualStick>();
    input.virtual_stick = stick;
    engine::GameObject& rig = scene.create_object("CameraRig");
    auto& camera = rig.add_component<game::CameraController>();
    camera.tr_camera = scene.create_object("Camera", &rig.transform()).transform();
    match->player_input = input;
    match->camera_controller = camera;

    engine::GameObject& level = scene.create_object("Course");
    auto& builder = level.add_component<game::LevelBuilder>();
    auto box = [&](const char* name, const char* tag, const Box& b,
                   bool trigger) -> engine::GameObject& {
      engine::GameObject& go = scene.create_object(name, &level.transform());
      go.set_tag(tag);
      go.transform().set_position(b.center);
      auto& collider = go.add_component<engine::BoxCollider>();
      collider.set_size(b.size);
      collider.set_is_trigger(trigger);
      return go;
    };
    for (const Box& b : c.tiles) box("Tile", "Untagged", b, false).set_layer(ground);
    for (const Box& b : c.obstacles) {
      engine::GameObject& o = box("Shuttle", "Untagged", b, false);
      auto& mover = o.add_component<game::TranslateObstacle>();
      engine::GameObject& from = scene.create_object("From", &level.transform());
      from.transform().set_position({-8, b.center.y, b.center.z});
      engine::GameObject& to = scene.create_object("To", &level.transform());
      to.transform().set_position({8, b.center.y, b.center.z});
      mover.tr_from = from.transform();
      mover.tr_to = to.transform();
      mover.speed = kShuttleSpeed;
    }
    std::vector<game::BotZone*> zones;
    for (const Box& b : c.zones)
      zones.push_back(&box("Zone", "Bot_Zone", b, true).add_component<game::BotZone>());
    for (std::size_t k = 0; k < zones.size(); ++k)
      zones[k]->next_zone = {*zones[std::min(k + 1, zones.size() - 1)]};
    for (const Box& b : c.checkpoints)
      box("Checkpoint", "CheckPoint_Zone", b, true).add_component<game::CheckPointZone>();
    for (const Box& b : c.slimes) box("Slime", "Slime", b, true);
    for (const Box& b : c.pads) box("Pad", "Boost_Pad", b, true);
    for (Vec3 p : c.starts) {
      engine::GameObject& s = scene.create_object("Spawn", &level.transform());
      s.transform().set_position(p);
      builder.spawn_points.emplace_back(s.transform());
    }
    match->current_level = builder;
    roster = &gameplay.add_component<game::BotsManager>();
    roster->player_prefab = game::make_character_template();
    match->bots_manager = *roster;
    game::CharacterParts player_parts;
    player_parts.name = "Player";
    auto& player =
        *game::build_character(scene, player_parts).get_component<game::PlayerController>();

    scene.load();
    player.first_init(0, false);
    player.set_ready(c.starts[0], engine::identity());
    roster->bot_count = 15;
    roster->spawn_bots();
    racers.push_back(&player);
    for (const auto& b : roster->get_player_bots()) racers.push_back(b.get());
    player.set_go();
    roster->set_go();
    stick->axis = {0.05f, 1};
    stick->velocity = 1;
    for (int i = 0; i < kWarmUpSteps; ++i) step();
  }

  void step() {
    stick->axis = engine::normalized(engine::Vec2(0.05f, 1));
    stick->velocity = 1;
    for (std::size_t i = 0; i < racers.size(); ++i) {
      game::PlayerController& pc = *racers[i];
      if (pc.rigidbody->position().z > kEndZ || pc.rigidbody->position().y < -5) {
        pc.rigidbody->set_position(course().starts[i]);
        pc.rigidbody->set_velocity(Vec3(0));
      }
    }
    scene.tick(kDt);  // exactly one fixed step per tick
  }
};

/// The same bodies and rays on bare Bullet: the capsules are driven towards +z at the drive and
/// cap of the game's characters, each probing the ground like them (up to five rays, stopping at
/// the first hit).
struct BulletRace {
  engine::BulletReferenceScene world;
  std::vector<int> runners;
  float t = 0;
  long grounded = 0;
  game::CharacterTuning tuning;

  BulletRace() {
    const Course& c = course();
    for (const Box& b : c.tiles) world.add_static_box(b.center, b.size, true);
    for (const std::vector<Box>* set : {&c.zones, &c.checkpoints, &c.slimes, &c.pads})
      for (const Box& b : *set) world.add_trigger_box(b.center, b.size);
    for (const Box& b : c.obstacles) world.add_obstacle(b.center, b.size);
    for (Vec3 p : c.starts) runners.push_back(world.add_capsule(p, 0.5f, 2));
    for (int i = 0; i < kWarmUpSteps; ++i) step();
  }

  void step() {
    t += kDt;
    const Course& c = course();
    for (std::size_t k = 0; k < c.obstacles.size(); ++k)
      world.move_obstacle(static_cast<int>(k), Course::obstacle_at(c.obstacles[k], t));
    for (std::size_t i = 0; i < runners.size(); ++i) {
      const int r = runners[i];
      const Vec3 pos = world.position(r);
      for (const auto& [dx, dz] : kProbes) {
        const Vec3 from = pos + Vec3(dx, -0.9f, dz);
        if (world.ground_ray(from, from + Vec3(0, -0.3f, 0))) {
          ++grounded;
          break;
        }
      }
      world.add_acceleration(r, {0, 0, tuning.run_speed});
      const Vec3 v = world.velocity(r);
      const Vec3 h = engine::clamp_length(Vec3(v.x, 0, v.z), tuning.max_velocity_ground);
      world.set_velocity(r, {h.x, std::clamp(v.y, -10.0f, 10.0f), h.z});
      if (pos.z > kEndZ) world.set_position(r, c.starts[i]);
    }
    world.step(kDt);
  }
};

void BM_RaceStep_Game(benchmark::State& state) {
  GameRace race;
  for (auto _ : state) race.step();
  int racing = 0;
  for (auto* pc : race.racers) racing += pc->player_state == game::PlayerState::GO ? 1 : 0;
  state.counters["racing"] = racing;
}
BENCHMARK(BM_RaceStep_Game)->Unit(benchmark::kMicrosecond);

void BM_RaceStep_BareBullet(benchmark::State& state) {
  BulletRace race;
  for (auto _ : state) race.step();
}
BENCHMARK(BM_RaceStep_BareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::ratio_main(argc, argv, "race step", "game", "BM_RaceStep_Game",
                           "BM_RaceStep_BareBullet", "<= 1.5");
}
