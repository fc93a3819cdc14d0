#pragma once
// Helpers for the physics tests: a scene with ground, bodies and a recorder of contact calls.

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/layers.h"
#include "test_world.h"

/// Writes every contact call into a shared list as "Self:event:Other".
class ContactRecorder : public engine::Behaviour {
 public:
  explicit ContactRecorder(std::vector<std::string>* log) : log_(log) {}
  std::function<void(ContactRecorder&, engine::Collider&)> on_enter;  // optional hook
  std::vector<engine::Collision> collisions;  // every collision call, in order

  void on_trigger_enter(engine::Collider& other) override {
    add("trigger_enter", other);
    if (on_enter) on_enter(*this, other);
  }
  void on_trigger_stay(engine::Collider& other) override { add("trigger_stay", other); }
  void on_trigger_exit(engine::Collider& other) override { add("trigger_exit", other); }
  void on_collision_enter(const engine::Collision& c) override {
    add("collision_enter", *c.collider);
    collisions.push_back(c);
    if (on_enter) on_enter(*this, *c.collider);
  }
  void on_collision_exit(const engine::Collision& c) override {
    add("collision_exit", *c.collider);
    collisions.push_back(c);
  }

 private:
  void add(const char* what, engine::Collider& other) {
    log_->push_back(game_object().name() + ":" + what + ":" + other.game_object().name());
  }
  std::vector<std::string>* log_;
};

/// The physics world of a test world.
inline engine::PhysicsWorld& physics(TestWorld& w) {
  return w.scene.service<engine::PhysicsWorld>();
}

/// Runs frames until `n` more physics steps have been taken (a 1/60 s frame holds at most one).
inline void run_steps(TestWorld& w, int n) {
  engine::PhysicsWorld& p = physics(w);
  const long target = p.step_count() + n;
  while (p.step_count() < target) w.run_frames(1);
}

/// A static box of `size` centred at `center`.
inline engine::GameObject& make_box(TestWorld& w, const std::string& name, engine::Vec3 center,
                                    engine::Vec3 size, bool trigger = false) {
  engine::GameObject& go = w.make(name, nullptr, center);
  auto& box = go.add_component<engine::BoxCollider>();
  box.set_size(size);
  box.set_is_trigger(trigger);
  return go;
}

/// A 20 × 1 × 20 ground box whose top face is y = 0, on the "Ground" layer.
inline engine::GameObject& make_ground(TestWorld& w) {
  engine::GameObject& g = make_box(w, "Ground", {0, -0.5f, 0}, {20, 1, 20});
  g.set_layer(engine::layers().name_to_layer("Ground"));
  return g;
}

/// A character-like body: a capsule of radius 0.5 and height 2 on a rigid body.
inline engine::Rigidbody& make_capsule_body(TestWorld& w, const std::string& name,
                                            engine::Vec3 position) {
  engine::GameObject& go = w.make(name, nullptr, position);
  go.add_component<engine::CapsuleCollider>();
  return go.add_component<engine::Rigidbody>();
}

/// A sphere of `radius` on a rigid body.
inline engine::Rigidbody& make_ball(TestWorld& w, const std::string& name, engine::Vec3 position,
                                    float radius = 0.5f, bool kinematic = false) {
  engine::GameObject& go = w.make(name, nullptr, position);
  go.add_component<engine::SphereCollider>().set_radius(radius);
  auto& rb = go.add_component<engine::Rigidbody>();
  rb.set_is_kinematic(kinematic);
  return rb;
}

inline void expect_vec(engine::Vec3 actual, engine::Vec3 expected, float eps = 1e-4f) {
  EXPECT_TRUE(engine::approx(actual, expected, eps))
      << engine::to_string(actual) << " vs " << engine::to_string(expected);
}
