// Physic materials: how two colliders' friction and bounciness combine, and what that does to a
// body sliding or falling under real physics.

#include <gtest/gtest.h>

#include "engine/physics/physic_material.h"
#include "physics_scene.h"

using engine::PhysicMaterial;
using engine::PhysicMaterialCombine;
using engine::Vec3;

namespace {

PhysicMaterial material(float friction, PhysicMaterialCombine mode, float bounce = 0,
                        PhysicMaterialCombine bounce_mode = PhysicMaterialCombine::AVERAGE) {
  PhysicMaterial m;
  m.friction = friction;
  m.friction_combine = mode;
  m.bounciness = bounce;
  m.bounce_combine = bounce_mode;
  return m;
}

/// A unit box resting on the ground, pushed along +x at `speed`; returns the distance it slides
/// in one second.
float slide_distance(const PhysicMaterial& ground_material, const PhysicMaterial& box_material,
                     float speed = 4) {
  TestWorld w;
  make_ground(w).get_component<engine::BoxCollider>()->set_material(ground_material);
  engine::GameObject& box = w.make("Box", nullptr, {-5, 0.5f, 0});
  box.add_component<engine::BoxCollider>().set_material(box_material);
  auto& rb = box.add_component<engine::Rigidbody>();
  run_steps(w, 10);  // settle
  rb.set_velocity({speed, 0, 0});
  const float x0 = rb.position().x;
  run_steps(w, 50);
  return rb.position().x - x0;
}

}  // namespace

TEST(PhysicMaterial, PairValuesFollowTheStrongerCombineMode) {
  using M = PhysicMaterialCombine;
  struct Case {
    float a;
    M ma;
    float b;
    M mb;
    float expected;
  };
  const Case cases[] = {
      {0.6f, M::AVERAGE, 0.6f, M::AVERAGE, 0.6f},  // two defaults rub at 0.6
      {0.2f, M::AVERAGE, 0.8f, M::AVERAGE, 0.5f},  {0.0f, M::MINIMUM, 0.6f, M::AVERAGE, 0.0f},
      {0.6f, M::AVERAGE, 0.0f, M::MINIMUM, 0.0f},  // the order of the sides does not matter
      {0.5f, M::MULTIPLY, 0.4f, M::MINIMUM, 0.2f}, {0.1f, M::MAXIMUM, 0.9f, M::MULTIPLY, 0.9f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(engine::combined_friction(material(c.a, c.ma), material(c.b, c.mb)), c.expected)
        << c.a << " (" << int(c.ma) << ") with " << c.b << " (" << int(c.mb) << ")";
  }
  // Out-of-range values are held to their meaningful range before they combine.
  EXPECT_FLOAT_EQ(engine::combined_friction(material(-1, M::MAXIMUM), material(-2, M::AVERAGE)), 0);
  EXPECT_FLOAT_EQ(engine::combined_bounciness(material(0, M::AVERAGE, 3, M::MAXIMUM),
                                              material(0, M::AVERAGE, 0.5f, M::AVERAGE)),
                  1);
  EXPECT_EQ(engine::combined_friction(PhysicMaterial::frictionless(), PhysicMaterial{}), 0);
}

TEST(PhysicMaterial, FrictionDecidesHowFarABodySlides) {
  // With μ the pair's friction, a box pushed at 4 m/s stops after 4² / (2 μ g) metres (capped at
  // the 4 m it would cover in a second without friction).
  const PhysicMaterial def;
  const float with_default = slide_distance(def, def);
  EXPECT_NEAR(with_default, 16 / (2 * 0.6f * 9.81f), 0.25f);
  const float on_ice = slide_distance(def, PhysicMaterial::frictionless());
  EXPECT_NEAR(on_ice, 4.0f, 0.1f);
  // (Below 1, so the unit box slides rather than tips over.)
  const float grippy = slide_distance(material(0.9f, PhysicMaterialCombine::MAXIMUM), def);
  EXPECT_NEAR(grippy, 16 / (2 * 0.9f * 9.81f), 0.2f);
}

TEST(PhysicMaterial, BouncinessReturnsTheFall) {
  TestWorld w;
  make_ground(w);
  auto& ball = make_ball(w, "Ball", {0, 3, 0});
  ball.game_object().get_component<engine::SphereCollider>()->set_material(
      material(0.6f, PhysicMaterialCombine::AVERAGE, 1, PhysicMaterialCombine::MAXIMUM));
  auto& dull = make_ball(w, "Dull", {3, 3, 0});
  float highest_after_bounce = 0, dull_highest_after_bounce = 0;
  bool bounced = false, dull_bounced = false;
  for (int i = 0; i < 120; ++i) {
    const float vy = ball.velocity().y, dvy = dull.velocity().y;
    run_steps(w, 1);
    if (vy < -1 && ball.velocity().y > 0) bounced = true;
    if (dvy < -1 && dull.velocity().y > 0.5f) dull_bounced = true;
    if (bounced) highest_after_bounce = std::max(highest_after_bounce, ball.position().y);
    if (dull_bounced)
      dull_highest_after_bounce = std::max(dull_highest_after_bounce, dull.position().y);
  }
  ASSERT_TRUE(bounced);
  EXPECT_GT(highest_after_bounce, 2.0f);  // most of the 2.5 m fall comes back
  EXPECT_FALSE(dull_bounced);             // the default surface does not bounce
}

TEST(PhysicMaterial, ChangingTheMaterialActsOnAContactAlreadyResting) {
  TestWorld w;
  make_ground(w);
  engine::GameObject& box = w.make("Box", nullptr, {0, 0.5f, 0});
  auto& collider = box.add_component<engine::BoxCollider>();
  auto& rb = box.add_component<engine::Rigidbody>();
  run_steps(w, 20);  // the resting contact's points are made with the default friction
  collider.set_material(PhysicMaterial::frictionless());
  rb.set_velocity({3, 0, 0});
  const float x0 = rb.position().x;
  run_steps(w, 25);
  EXPECT_NEAR(rb.position().x - x0, 1.5f, 0.05f);  // slid freely for half a second
}
