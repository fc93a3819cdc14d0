// One physics step of a race: 16 capsule characters running over a course of 300 static boxes,
// with 20 moving obstacles and 40 trigger volumes. Measured through our PhysicsWorld and, in the
// same run, through bare Bullet with the same bodies; the ratio of the two is printed at the end.
//
// Each step, for both: the obstacles slide, every character probes the ground with one ray,
// accelerates forwards, has its horizontal speed capped, and goes back to the start at the end
// of the course. Ours also reports the step's trigger and collision calls. Both filter alike:
// statics (ground, triggers, obstacles) never pair with statics; the broadphase pair counts of
// both are printed at the end so a baseline that filters less (or more) shows.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bullet_reference_scene.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"

namespace {

using engine::Vec3;

constexpr float kDt = 0.02f;
constexpr int kWarmUpSteps = 100;
constexpr float kEndZ = 190;
constexpr float kMaxSpeed = 6;

struct Box {
  Vec3 center, size;
};

/// The course: 6 × 50 floor tiles, trigger gates every 5 m, obstacles every 10 m, 16 runners.
struct Course {
  std::vector<Box> tiles, gates, obstacles;
  std::vector<Vec3> starts;
  Course() {
    for (int row = 0; row < 50; ++row)
      for (int col = 0; col < 6; ++col)
        tiles.push_back({{-10.0f + 4.0f * col, -0.25f, 4.0f * row}, {4, 0.5f, 4}});
    for (int k = 0; k < 40; ++k) gates.push_back({{0, 1, 2.5f + 5.0f * k}, {24, 2, 1}});
    for (int k = 0; k < 20; ++k)
      obstacles.push_back({{0, 0.75f, 5.0f + 10.0f * k}, {2, 1.5f, 0.6f}});
    for (int i = 0; i < 16; ++i) starts.push_back({-9.0f + 1.2f * i, 1.2f, 2.0f + 0.5f * (i % 3)});
  }
  static Vec3 obstacle_at(const Box& b, int k, float t) {
    return {8 * std::sin(1.5f * t + static_cast<float>(k)), b.center.y, b.center.z};
  }
};

Vec3 capped(Vec3 v) {
  const Vec3 h(v.x, 0, v.z);
  const float len = engine::length(h);
  if (len <= kMaxSpeed) return v;
  const Vec3 c = h * (kMaxSpeed / len);
  return {c.x, v.y, c.z};
}

/// The course through our layer.
struct EngineRace {
  const Course& course;
  engine::Scene scene;
  engine::PhysicsWorld& physics = scene.service<engine::PhysicsWorld>();
  std::vector<engine::Transform*> obstacles;
  std::vector<engine::Rigidbody*> runners;
  int ground_mask = engine::layers().get_mask({"Ground"});
  float t = 0;
  long grounded = 0;

  explicit EngineRace(const Course& c) : course(c) {
    const int ground = engine::layers().name_to_layer("Ground");
    auto box = [&](const char* name, const Box& b, bool trigger) -> engine::GameObject& {
      engine::GameObject& go = scene.create_object(name);
      go.transform().set_position(b.center);
      auto& collider = go.add_component<engine::BoxCollider>();
      collider.set_size(b.size);
      collider.set_is_trigger(trigger);
      return go;
    };
    for (const Box& b : c.tiles) box("Tile", b, false).set_layer(ground);
    for (const Box& b : c.gates) box("Gate", b, true);
    for (const Box& b : c.obstacles) obstacles.push_back(&box("Obstacle", b, false).transform());
    for (Vec3 p : c.starts) {
      engine::GameObject& go = scene.create_object("Runner");
      go.transform().set_position(p);
      go.add_component<engine::CapsuleCollider>();
      auto& rb = go.add_component<engine::Rigidbody>();
      rb.set_constraints(engine::RigidbodyConstraints::FREEZE_ROTATION);
      rb.set_angular_drag(0);
      runners.push_back(&rb);
    }
    scene.load();
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    grounded = 0;
  }

  void step() {
    t += kDt;
    for (std::size_t k = 0; k < obstacles.size(); ++k)
      obstacles[k]->set_position(Course::obstacle_at(course.obstacles[k], static_cast<int>(k), t));
    for (std::size_t i = 0; i < runners.size(); ++i) {
      engine::Rigidbody& rb = *runners[i];
      if (physics.raycast(rb.position() + Vec3(0, -0.9f, 0), {0, -1, 0}, 0.3f, ground_mask))
        ++grounded;
      rb.add_force({0, 0, 20}, engine::ForceMode::ACCELERATION);
      rb.set_velocity(capped(rb.velocity()));
      if (rb.position().z > kEndZ) rb.set_position(course.starts[i]);
    }
    physics.fixed_step(kDt);
  }
};

/// The same course on bare Bullet.
struct BulletRace {
  const Course& course;
  engine::BulletReferenceScene world;
  std::vector<int> runners;
  float t = 0;
  long grounded = 0;

  explicit BulletRace(const Course& c) : course(c) {
    for (const Box& b : c.tiles) world.add_static_box(b.center, b.size, true);
    for (const Box& b : c.gates) world.add_trigger_box(b.center, b.size);
    for (const Box& b : c.obstacles) world.add_obstacle(b.center, b.size);
    for (Vec3 p : c.starts) runners.push_back(world.add_capsule(p, 0.5f, 2));
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    grounded = 0;
  }

  void step() {
    t += kDt;
    for (std::size_t k = 0; k < course.obstacles.size(); ++k)
      world.move_obstacle(static_cast<int>(k),
                          Course::obstacle_at(course.obstacles[k], static_cast<int>(k), t));
    for (std::size_t i = 0; i < runners.size(); ++i) {
      const int r = runners[i];
      const Vec3 from = world.position(r) + Vec3(0, -0.9f, 0);
      if (world.ground_ray(from, from + Vec3(0, -0.3f, 0))) ++grounded;
      world.add_acceleration(r, {0, 0, 20});
      world.set_velocity(r, capped(world.velocity(r)));
      if (world.position(r).z > kEndZ) world.set_position(r, course.starts[i]);
    }
    world.step(kDt);
  }
};

const Course& course() {
  static const Course c;
  return c;
}

/// Broadphase pairs per step over the same steps of a fresh race, for either side.
template <typename Race, typename Pairs>
double pairs_per_step(Pairs&& pairs) {
  constexpr int kSteps = 1000;
  Race race(course());
  long sum = 0;
  for (int i = 0; i < kSteps; ++i) {
    race.step();
    sum += pairs(race);
  }
  return static_cast<double>(sum) / kSteps;
}

void BM_PhysicsStep_OurLayer(benchmark::State& state) {
  EngineRace race(course());
  for (auto _ : state) race.step();
  state.counters["grounded_share"] = benchmark::Counter(static_cast<double>(race.grounded) /
                                                        static_cast<double>(state.iterations()) /
                                                        static_cast<double>(race.runners.size()));
}
BENCHMARK(BM_PhysicsStep_OurLayer)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep_BareBullet(benchmark::State& state) {
  BulletRace race(course());
  for (auto _ : state) race.step();
  state.counters["grounded_share"] = benchmark::Counter(static_cast<double>(race.grounded) /
                                                        static_cast<double>(state.iterations()) /
                                                        static_cast<double>(race.runners.size()));
}
BENCHMARK(BM_PhysicsStep_BareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::ratio_main(
      argc, argv, "physics step", "our layer", "BM_PhysicsStep_OurLayer",
      "BM_PhysicsStep_BareBullet", "<= 1.10", [] {
        const double pairs_ours = pairs_per_step<EngineRace>(
            [](EngineRace& r) { return r.physics.backend().broadphase_pair_count(); });
        const double pairs_bare = pairs_per_step<BulletRace>(
            [](BulletRace& r) { return r.world.broadphase_pair_count(); });
        std::printf("pairs: ours %.1f, bare %.1f (broadphase pairs per step, 1000 steps each)\n",
                    pairs_ours, pairs_bare);
      });
}
