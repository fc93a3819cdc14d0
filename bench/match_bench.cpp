// A round-0 race of the whole game on course 1 with 16 racers (the player's character on the
// autopilot, 15 bots), headless: each iteration builds the game scene, taps its way into a match
// and times 30 s of race in frames of 1/60 s — behaviours, physics, UI, animation and the
// headless render and audio backends, everything a headless run does.
//
// In the same run the race is replayed on bare Bullet: the same static and trigger shapes at the
// same poses, the moving obstacles put where the game's were at each step, one capsule per racer
// set to the game's position and velocity before each step (and taken out of the world while the
// game's racer is out of it), the same five ground probes per racing character and step (stopping
// at the first hit), the autopilot's look-ahead rays and each character's shadow ray (one per
// drawn frame, down to the ground below it: none headless). Printed at the end: wall time per
// simulated second of both, their ratio, the game's speed against real time, and the heap
// allocations per race frame counted by the counting allocator of this program. With
// RR_BENCH_ALLOC_TRACE=1 in the environment, the stack of every counted allocation goes to
// standard error (offsets into the binary: `addr2line -f -C -e match_bench` names them).
//
// The scaling benchmarks run the same race with 16, 32, 64 and 128 racers on the same course (the
// bots beyond the course's 15 spawn points start in rows behind them) and print the cost per racer
// of each size and its ratio to bare Bullet replaying that race.
#include <benchmark/benchmark.h>

#include "counting_allocator.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bare_bullet.h"
#include "content/game_scene.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "game/bots/autopilot.h"
#include "game/bots/bots_manager.h"
#include "game/character/character_visual.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"
#include "game/flow/session_manager.h"
#include "game/profile/data_manager.h"

// ------------------------------------------------------------------ the counting allocator

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
bool g_trace = false;

/// Counts (and, when asked, traces) every allocation while a race frame runs.
void count_allocation(std::size_t) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) bench::write_allocation_stack();
  }
}
[[maybe_unused]] const bool g_hook_installed =
    (bench::set_allocation_hook(&count_allocation), true);
}  // namespace

namespace {

using engine::Quat;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;
/// Race frames timed per iteration (30 s of game time), after a second of race to settle.
constexpr int kRaceFrames = 1800;
constexpr int kSettleFrames = 60;
/// The course the race is on.
constexpr int kCourse = 1;
/// The character's ground probes (offsets along the world axes, start height, length).
constexpr std::array<std::array<float, 2>, 5> kProbes = {
    {{0, 0}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}}};
constexpr float kProbeStart = -0.9f;
constexpr float kProbeLength = 0.3f;

// ------------------------------------------------------------------ what the game did

/// One shape of the game's physics world that is not a racer.
struct StaticShape {
  engine::Collider::Shape shape = engine::Collider::Shape::BOX;
  Vec3 half{0.5f};  // box: half extents; sphere: radius in x; capsule: radius, half height
  bool trigger = false;
  bool ground = false;
};

/// A pose of a static shape or a racer.
struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

/// A racer before a physics step.
struct RacerState {
  bool in_world = false;
  bool racing = false;
  Vec3 position{0};
  Vec3 velocity{0};
};

/// A moved static shape before a physics step.
struct Move {
  int shape = 0;
  Pose pose;
};

/// A rigid body of the game that is not a racer (a character's ragdoll limbs, kinematic until a
/// ragdoll frees them): in the bare world a kinematic body with the same solid sphere, or with an
/// empty shape when its colliders are off, as the game's world builds it. Like the game's world,
/// the bare one holds it only while it can touch something (it has a collider or is simulated).
struct ExtraBody {
  float sphere = 0;      // radius of its sphere; 0: no shape
  bool trigger = false;  // the sphere is a trigger (the camera rig's volume meets the courses')
};

/// An extra body before a physics step.
struct ExtraState {
  bool in_world = false;
  Pose pose;
};

/// A character's shadow ray of one drawn frame: down from `from` for `reach` metres.
struct ShadowRay {
  Vec3 from{0};
  float reach = 0;
};

/// The race as the game ran it, step by step, for the bare replay.
struct Recording {
  std::vector<StaticShape> shapes;
  std::vector<Pose> start_poses;
  std::vector<ExtraBody> extras;
  std::vector<std::vector<ExtraState>> extra_states;  // per step, per extra body
  std::size_t game_bodies = 0;
  std::size_t game_colliders = 0;
  std::vector<std::vector<RacerState>> racers;  // per step, per racer (the player first)
  std::vector<std::vector<Move>> moves;         // per step
  std::vector<std::vector<ShadowRay>> shadows;  // per step: the frames drawn since the last one
  int steps() const { return static_cast<int>(racers.size()); }
};

Pose world_pose(const engine::Collider& c) {
  const engine::Transform& t = c.transform();
  return {t.position() + t.rotation() * (c.center() * t.lossy_scale()), t.rotation()};
}

/// Writes down, before each physics step, where the racers are and what moved.
class StepRecorder : public engine::Behaviour {
 public:
  std::vector<game::PlayerController*> racers;
  std::vector<const engine::Collider*> statics;
  std::vector<const engine::Rigidbody*> extras;
  std::vector<const game::CharacterVisual*> visuals;
  std::vector<Pose> last;
  std::vector<ShadowRay> pending;  // shadow rays of the frames since the last step
  Recording* out = nullptr;

  void fixed_update() override {
    if (!out) return;
    out->shadows.push_back(std::move(pending));
    pending.clear();
    std::vector<ExtraState> extra_now;
    extra_now.reserve(extras.size());
    for (const engine::Rigidbody* rb : extras) {
      bool touches = !rb->is_kinematic();
      for (const engine::Collider* c : rb->game_object().get_components<engine::Collider>())
        touches = touches || c->is_active_and_enabled();
      extra_now.push_back({rb->is_active_and_enabled() && touches,
                           {rb->transform().position(), rb->transform().rotation()}});
    }
    out->extra_states.push_back(std::move(extra_now));
    std::vector<RacerState> now;
    now.reserve(racers.size());
    for (game::PlayerController* pc : racers) {
      RacerState s;
      s.in_world = pc->game_object().active_in_hierarchy();
      s.racing = s.in_world && pc->player_state == game::PlayerState::GO;
      s.position = pc->rigidbody->position();
      s.velocity = pc->rigidbody->velocity();
      now.push_back(s);
    }
    out->racers.push_back(std::move(now));
    std::vector<Move> moves;
    for (std::size_t i = 0; i < statics.size(); ++i) {
      const Pose p = world_pose(*statics[i]);
      if (p.position != last[i].position || p.rotation != last[i].rotation) {
        moves.push_back({static_cast<int>(i), p});
        last[i] = p;
      }
    }
    out->moves.push_back(std::move(moves));
  }

  /// After the frame's visuals: the shadow rays they cast (CharacterVisual::place_shadow casts
  /// one per drawn frame, so a headless race casts none).
  void late_update() override {
    if (!out) return;
    shadow_rays.resize(visuals.size());
    for (std::size_t i = 0; i < visuals.size(); ++i) {
      const game::CharacterVisual* v = visuals[i];
      for (; shadow_rays[i] < v->shadow_rays(); ++shadow_rays[i])
        pending.push_back({v->transform().position(), v->shadow_reach});
    }
  }
  std::vector<long> shadow_rays;  // each visual's rays seen so far
};

/// The game scene in a round-0 race on course 1, the player's character on the autopilot.
struct GameRace {
  engine::MemoryStore store;
  engine::ScopedStorage storage{store};
  engine::Scene scene;
  content::GameScene game;
  std::vector<game::PlayerController*> racers;

  /// A race with `racer_count` racers: the player, the round's 15 bots, and bots beyond those.
  explicit GameRace(int racer_count = 16) {
    game::DataManager::reset();
    auto& data = game::DataManager::instance();
    data.user_data.tuto_done = true;
    data.save_data();
    engine::random().set_seed(1);
    game = content::build_game_scene(scene);
    auto& pilot = game.player->game_object().add_component<game::Autopilot>();
    pilot.stick = game.stick;
    pilot.jump_button = game.jump_button;
    for (int i = 0; i < 30; ++i) scene.tick(kFrame);
    // The menu's play button; again until round 0 draws course 1.
    for (int tries = 0; tries < 50; ++tries) {
      game.session->go_gameplay();
      if (game.match->get_current_level_index() == kCourse) break;
    }
    std::vector<game::PlayerController*> more = spawn_more_bots(racer_count - 16);
    while (game.match->gameState() != game::GameState::GO) scene.tick(kFrame);
    for (game::PlayerController* pc : more) pc->set_go();
    racers.push_back(game.player);
    for (const auto& b : game.bots->get_player_bots()) racers.push_back(b.get());
    racers.insert(racers.end(), more.begin(), more.end());
    for (int i = 0; i < kSettleFrames; ++i) scene.tick(kFrame);
  }

  /// Bots beyond the round's own, in rows of 15 behind the course's spawn points (each row 1.5 m
  /// further back), ready to go when the race does.
  std::vector<game::PlayerController*> spawn_more_bots(int count) {
    std::vector<game::PlayerController*> out;
    game::LevelBuilder* level = game.match->current_level.get();
    if (count <= 0 || !level || level->spawn_points.size() < 2) return out;
    const int points = static_cast<int>(level->spawn_points.size()) - 1;
    for (int k = 0; k < count; ++k) {
      const auto& point = level->spawn_points[static_cast<std::size_t>(k % points + 1)];
      const Vec3 pos = (point ? point->position() : Vec3(0)) +
                       Vec3(0, 0, -1.5f * static_cast<float>(k / points + 1));
      engine::GameObject& bot =
          scene.instantiate(*game.bots->player_prefab, &game.match->transform());
      auto* pc = bot.get_component<game::PlayerController>();
      if (!pc) continue;
      pc->first_init(k % 4, true);
      pc->set_ready(pos, engine::identity());
      out.push_back(pc);
    }
    return out;
  }

  /// Adds the recorder of every step to come.
  void record(Recording& r) {
    auto& rec = scene.create_object("StepRecorder").add_component<StepRecorder>();
    rec.racers = racers;
    for (game::PlayerController* pc : racers)
      for (auto* v : pc->game_object().get_components_in_children<game::CharacterVisual>(true))
        rec.visuals.push_back(v);
    const int ground = engine::layers().name_to_layer("Ground");
    std::vector<engine::Collider*> all;
    for (engine::Transform* root : scene.roots())
      for (auto* c : root->game_object().get_components_in_children<engine::Collider>())
        all.push_back(c);
    for (engine::Collider* c : all) {
      if (!c->is_active_and_enabled() || c->attached_rigidbody()) continue;
      StaticShape s;
      s.shape = c->shape();
      s.trigger = c->is_trigger();
      s.ground = c->game_object().layer() == ground;
      const Vec3 scale = c->transform().lossy_scale();
      if (auto* box = dynamic_cast<engine::BoxCollider*>(c)) {
        s.half = box->size() * scale * 0.5f;
      } else if (auto* sphere = dynamic_cast<engine::SphereCollider*>(c)) {
        s.half = Vec3(sphere->radius() * std::max({scale.x, scale.y, scale.z}));
      } else if (auto* capsule = dynamic_cast<engine::CapsuleCollider*>(c)) {
        s.half = {capsule->radius() * scale.x, capsule->height() * scale.y * 0.5f, 0};
      }
      r.shapes.push_back(s);
      r.start_poses.push_back(world_pose(*c));
      rec.statics.push_back(c);
      rec.last.push_back(r.start_poses.back());
    }
    for (engine::Transform* root : scene.roots())
      for (auto* rb : root->game_object().get_components_in_children<engine::Rigidbody>(true)) {
        bool racer = false;
        for (game::PlayerController* pc : racers) racer = racer || pc->rigidbody.get() == rb;
        if (racer) continue;
        ExtraBody e;
        for (auto* sphere : rb->game_object().get_components<engine::SphereCollider>())
          if (sphere->is_active_and_enabled()) {
            e.sphere = sphere->radius();
            e.trigger = sphere->is_trigger();
          }
        r.extras.push_back(e);
        rec.extras.push_back(rb);
      }
    auto& physics = scene.service<engine::PhysicsWorld>();
    r.game_bodies = physics.body_count();
    r.game_colliders = physics.collider_count();
    rec.out = &r;
  }

  void frame() { scene.tick(kFrame); }
};

// ------------------------------------------------------------------ the same race, bare Bullet

using bench::bt;
using bench::kGroundGroup;
using bench::kStaticGroups;

btTransform bt(const Pose& p) {
  return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                     bt(p.position));
}

struct BareRace : bench::BareBulletWorld {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> capsules;
  std::vector<bool> in_world;
  std::vector<std::unique_ptr<btRigidBody>> extras;
  std::vector<bool> extra_in_world;
  std::vector<bool> extra_trigger;
  const Recording& rec;
  int step_index = 0;
  long grounded = 0;

  explicit BareRace(const Recording& r) : rec(r) {
    for (std::size_t i = 0; i < r.shapes.size(); ++i) {
      const StaticShape& s = r.shapes[i];
      switch (s.shape) {
        case engine::Collider::Shape::BOX:
          shapes.push_back(std::make_unique<btBoxShape>(bt(s.half)));
          break;
        case engine::Collider::Shape::SPHERE:
          shapes.push_back(std::make_unique<btSphereShape>(s.half.x));
          break;
        case engine::Collider::Shape::CAPSULE:
          shapes.push_back(std::make_unique<btCapsuleShape>(
              s.half.x, std::max(0.0f, 2 * (s.half.y - s.half.x))));
          break;
      }
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                           (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      o->setWorldTransform(bt(r.start_poses[i]));
      o->forceActivationState(ISLAND_SLEEPING);
      const int group = s.trigger ? btBroadphaseProxy::SensorTrigger : s.ground ? kGroundGroup : 0;
      world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter | group,
                               btBroadphaseProxy::AllFilter & ~kStaticGroups);
      statics.push_back(std::move(o));
    }
    const std::size_t n = r.racers.empty() ? 0 : r.racers.front().size();
    for (std::size_t i = 0; i < n; ++i) {
      shapes.push_back(std::make_unique<btCapsuleShape>(0.5f, 1.0f));
      btVector3 inertia;
      shapes.back()->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(0);
      body->forceActivationState(DISABLE_DEACTIVATION);
      capsules.push_back(std::move(body));
      in_world.push_back(false);
    }
    for (const ExtraBody& e : r.extras) {
      if (e.sphere > 0)
        shapes.push_back(std::make_unique<btSphereShape>(e.sphere));
      else
        shapes.push_back(std::make_unique<btEmptyShape>());
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
      auto body = std::make_unique<btRigidBody>(info);
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                              (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      body->forceActivationState(DISABLE_DEACTIVATION);
      extras.push_back(std::move(body));
      extra_trigger.push_back(e.trigger);
      extra_in_world.push_back(false);
    }
  }

  /// Bodies and colliders in the bare world now (for the comparison with the game's).
  std::size_t body_count() const {
    std::size_t n = 0;
    for (bool b : in_world) n += b ? 1 : 0;
    for (bool b : extra_in_world) n += b ? 1 : 0;
    return n;
  }
  ~BareRace() {
    for (std::size_t i = 0; i < extras.size(); ++i)
      if (extra_in_world[i]) world.removeRigidBody(extras[i].get());
    for (std::size_t i = 0; i < capsules.size(); ++i)
      if (in_world[i]) world.removeRigidBody(capsules[i].get());
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }

  bool ground_ray(Vec3 from, Vec3 to) {
    btCollisionWorld::ClosestRayResultCallback cb(bt(from), bt(to));
    cb.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    cb.m_collisionFilterMask = kGroundGroup;
    world.rayTest(bt(from), bt(to), cb);
    return cb.hasHit();
  }
  /// The nearest hit of anything solid: triggers (static ones by their group, a body's by their
  /// flag) are not seen, as the game's rays do not see them.
  struct SolidRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
    }
  };
  bool any_ray(Vec3 from, Vec3 to) {
    SolidRay cb(bt(from), bt(to));
    cb.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    cb.m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::SensorTrigger;
    world.rayTest(bt(from), bt(to), cb);
    return cb.hasHit();
  }

  /// One recorded step: obstacles to their poses, racers to their states, probes, the step.
  void step() {
    const int k = step_index++ % rec.steps();
    for (const Move& m : rec.moves[static_cast<std::size_t>(k)]) {
      btCollisionObject* o = statics[static_cast<std::size_t>(m.shape)].get();
      o->setWorldTransform(bt(m.pose));
      world.updateSingleAabb(o);
    }
    const auto& extra_now = rec.extra_states[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < extra_now.size(); ++i) {
      btRigidBody& body = *extras[i];
      if (extra_now[i].in_world != extra_in_world[i]) {
        if (extra_now[i].in_world && extra_trigger[i])
          // Out of the static group, as in the game's world, where a body's trigger meets the
          // static triggers and solids around it.
          world.addRigidBody(&body, btBroadphaseProxy::KinematicFilter,
                             btBroadphaseProxy::AllFilter);
        else if (extra_now[i].in_world)
          world.addRigidBody(&body);
        else
          world.removeRigidBody(&body);
        extra_in_world[i] = extra_now[i].in_world;
      }
      if (extra_in_world[i]) {
        body.setWorldTransform(bt(extra_now[i].pose));
        body.setInterpolationWorldTransform(bt(extra_now[i].pose));
      }
    }
    for (const ShadowRay& r : rec.shadows[static_cast<std::size_t>(k)])
      grounded += ground_ray(r.from, r.from + Vec3(0, -r.reach, 0)) ? 1 : 0;
    const auto& now = rec.racers[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < now.size(); ++i) {
      btRigidBody& body = *capsules[i];
      if (now[i].in_world != in_world[i]) {
        if (now[i].in_world)
          world.addRigidBody(&body);
        else
          world.removeRigidBody(&body);
        in_world[i] = now[i].in_world;
      }
      if (!now[i].in_world) continue;
      body.setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), bt(now[i].position)));
      body.setLinearVelocity(bt(now[i].velocity));
      if (!now[i].racing) continue;
      for (const auto& [dx, dz] : kProbes) {
        const Vec3 from = now[i].position + Vec3(dx, kProbeStart, dz);
        if (ground_ray(from, from + Vec3(0, -kProbeLength, 0))) {
          ++grounded;
          break;
        }
      }
      if (i == 0) {
        // The autopilot's look-ahead: the ground ahead, and what stands knee-high in the way.
        const Vec3 ahead = now[i].position + Vec3(0, 0.5f, 1.6f);
        grounded += ground_ray(ahead, ahead + Vec3(0, -4.5f, 0)) ? 1 : 0;
        const Vec3 knee = now[i].position + Vec3(0, -0.45f, 0.6f);
        grounded += any_ray(knee, knee + Vec3(0, 0, 1.6f)) ? 1 : 0;
      }
    }
    world.stepSimulation(kStep, 1, kStep);
  }
};

// ------------------------------------------------------------------ the benchmarks

std::map<std::string, double> g_ms_per_sim_second;
std::map<std::string, double> g_cpu_ms_per_sim_second;  // the thread's processor time

/// Processor time of the calling thread, in seconds: on a machine shared with other work it
/// counts only this race, where the wall clock also counts the time it waited for a core.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double g_allocs_per_frame = -1;
std::map<int, Recording> g_recordings;  // by racer count

/// The game's race with `racers` racers: wall time per simulated second (and allocations).
void run_game_race(benchmark::State& state, int racers) {
  Recording& recording = g_recordings[racers];
  if (recording.racers.empty()) {
    // One race recorded for the bare replay, outside the timing: the recorder itself allocates.
    auto race = std::make_unique<GameRace>(racers);
    race->record(recording);
    for (int f = 0; f < kRaceFrames; ++f) race->frame();
  }
  double wall = 0, cpu = 0;
  long frames = 0;
  long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<GameRace>(racers);
    g_allocations = 0;
    g_counting = true;
    state.ResumeTiming();
    const double c0 = thread_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kRaceFrames; ++f) race->frame();
    const auto t1 = std::chrono::steady_clock::now();
    cpu += thread_seconds() - c0;
    state.PauseTiming();
    g_counting = false;
    allocations += g_allocations;
    frames += kRaceFrames;
    wall += std::chrono::duration<double>(t1 - t0).count();
    race.reset();
    state.ResumeTiming();
  }
  const double sim = static_cast<double>(frames) * kFrame;
  g_ms_per_sim_second["game/" + std::to_string(racers)] = wall * 1000 / sim;
  g_cpu_ms_per_sim_second["game/" + std::to_string(racers)] = cpu * 1000 / sim;
  state.counters["cpu_ms_per_sim_s"] = cpu * 1000 / sim;
  state.counters["ms_per_sim_s"] = wall * 1000 / sim;
  state.counters["x_realtime"] = sim / wall;
  const double allocs = static_cast<double>(allocations) / static_cast<double>(frames);
  if (racers == 16) g_allocs_per_frame = allocs;
  state.counters["allocs_per_frame"] = allocs;
  state.counters["racers"] = static_cast<double>(recording.racers.front().size());
}

/// The recorded race of `racers` racers replayed on bare Bullet.
void run_bare_race(benchmark::State& state, int racers) {
  const auto found = g_recordings.find(racers);
  if (found == g_recordings.end() || found->second.racers.empty()) {
    state.SkipWithError("the game race runs first and records the race");
    return;
  }
  const Recording& recording = found->second;
  double wall = 0, cpu = 0;
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<BareRace>(recording);
    state.ResumeTiming();
    const double c0 = thread_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < recording.steps(); ++s) race->step();
    const auto t1 = std::chrono::steady_clock::now();
    cpu += thread_seconds() - c0;
    wall += std::chrono::duration<double>(t1 - t0).count();
    steps += recording.steps();
    state.PauseTiming();
    race.reset();
    state.ResumeTiming();
  }
  const double sim = static_cast<double>(steps) * kStep;
  g_ms_per_sim_second["bare/" + std::to_string(racers)] = wall * 1000 / sim;
  g_cpu_ms_per_sim_second["bare/" + std::to_string(racers)] = cpu * 1000 / sim;
  state.counters["cpu_ms_per_sim_s"] = cpu * 1000 / sim;
  state.counters["ms_per_sim_s"] = wall * 1000 / sim;
  state.counters["steps"] = static_cast<double>(recording.steps());
  std::size_t shadows = 0;
  for (const auto& step : recording.shadows) shadows += step.size();
  state.counters["shadow_rays"] = static_cast<double>(shadows);
  state.counters["game_bodies"] = static_cast<double>(recording.game_bodies);
  state.counters["game_colliders"] = static_cast<double>(recording.game_colliders);
  state.counters["bare_objects"] =
      static_cast<double>(recording.shapes.size() + recording.extras.size() +
                          (recording.racers.empty() ? 0 : recording.racers.front().size()));
}

void BM_MatchRace_Game(benchmark::State& state) {
  run_game_race(state, 16);
}
BENCHMARK(BM_MatchRace_Game)->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_MatchRace_BareBullet(benchmark::State& state) {
  run_bare_race(state, 16);
}
BENCHMARK(BM_MatchRace_BareBullet)->Iterations(4)->Unit(benchmark::kMillisecond);

constexpr int kScalingSizes[] = {16, 32, 64, 128};

// The scaling runs: each size of `kScalingSizes`, two iterations each.
void scaling_runs(benchmark::internal::Benchmark* b) {
  for (const int racers : kScalingSizes) b->Arg(racers);
  b->Iterations(2)->Unit(benchmark::kMillisecond);
}

void BM_Scaling_Game(benchmark::State& state) {
  run_game_race(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Scaling_Game)->Apply(scaling_runs);

void BM_Scaling_BareBullet(benchmark::State& state) {
  run_bare_race(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Scaling_BareBullet)->Apply(scaling_runs);

}  // namespace

int main(int argc, char** argv) {
  g_trace = bench::allocation_trace_wanted();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  const double game = g_ms_per_sim_second["game/16"];
  const double bare = g_ms_per_sim_second["bare/16"];
  if (game > 0) {
    std::printf("game: %.2f ms per simulated second (%.0fx real time, target >= 500x)\n", game,
                1000 / game);
  }
  if (game > 0 && bare > 0)
    std::printf(
        "bare Bullet, same bodies and rays: %.2f ms per simulated second; ratio %.2f "
        "(target <= 0.7)\n",
        bare, game / bare);
  const double game_cpu = g_cpu_ms_per_sim_second["game/16"];
  const double bare_cpu = g_cpu_ms_per_sim_second["bare/16"];
  if (game_cpu > 0 && bare_cpu > 0)
    std::printf(
        "by processor time: game %.2f ms per simulated second (%.0fx real time), bare "
        "Bullet %.2f; ratio %.2f\n",
        game_cpu, 1000 / game_cpu, bare_cpu, game_cpu / bare_cpu);
  if (g_allocs_per_frame >= 0)
    std::printf("heap allocations per race frame: %.2f (target 0)\n", g_allocs_per_frame);
  // The scaling table: the cost of each size per racer, against the smallest size's (target:
  // within 20 % of it at every size).
  double first_per_racer = 0;
  for (const int n : kScalingSizes) {
    // By processor time, which a busy machine disturbs least.
    const double g = g_cpu_ms_per_sim_second["game/" + std::to_string(n)];
    const double b = g_cpu_ms_per_sim_second["bare/" + std::to_string(n)];
    if (g <= 0) continue;
    const double per_racer = g / n;
    if (first_per_racer <= 0) first_per_racer = per_racer;
    std::printf(
        "%3d racers: %.2f ms per simulated second (processor), %.3f per racer (%+.0f%%, "
        "target within 20%%)",
        n, g, per_racer, (per_racer / first_per_racer - 1) * 100);
    if (b > 0) std::printf("; bare Bullet %.2f, ratio %.2f", b, g / b);
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
