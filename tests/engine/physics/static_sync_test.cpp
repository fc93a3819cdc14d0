// Static colliders are brought up to date only when they change: every kind of change must still
// reach the physics world before the next step.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "physics_scene.h"

using namespace engine;

namespace {

/// A 1 m step box two levels down a hierarchy, and a ray that finds its top face.
struct Steps {
  TestWorld w;
  GameObject& site = w.make("Site");
  GameObject& group = w.make("Group", &site);
  GameObject& step = w.make("Step", &group, {0, 1, 0});
  Steps() {
    step.add_component<BoxCollider>();
    run_steps(w, 1);
  }
  /// Height of the step's top face under x, or a negative number when the ray finds nothing.
  float top_at(float x) {
    const auto hit = physics(w).raycast({x, 10, 0}, {0, -1, 0}, 20);
    return hit ? 10 - hit->distance : -1;
  }
};

}  // namespace

TEST(StaticSync, EveryMoveBeforeAStepCounts) {
  struct Case {
    const char* label;
    void (*move)(Steps& s);
    float x;  // where the step is afterwards
    float top;
  } cases[] = {
      {"the site twice, the group in between",
       [](Steps& s) {
         s.site.transform().translate({5, 0, 0});
         s.group.transform().position();  // read half way up: the step stays unread
         s.site.transform().translate({5, 0, 0});
       },
       10, 1.5f},
      {"the group, then the step itself",
       [](Steps& s) {
         s.group.transform().translate({0, 2, 0});
         s.step.transform().translate({4, 0, 0});
       },
       4, 3.5f},
      {"moved away and back",
       [](Steps& s) {
         s.step.transform().translate({7, 0, 0});
         s.step.transform().translate({-7, 0, 0});
       },
       0, 1.5f},
  };
  for (const Case& c : cases) {
    Steps s;
    c.move(s);
    run_steps(s.w, 1);
    EXPECT_NEAR(s.top_at(c.x), c.top, 1e-3f) << c.label;
    if (c.x != 0) {
      EXPECT_LT(s.top_at(0), 0) << c.label << ": nothing left behind";
    }
  }
}

TEST(StaticSync, AStaticsNewLayerIsFilteredAtTheNextStep) {
  TestWorld w;
  physics(w).ignore_layer_collision(0, 9);
  GameObject& floor = make_box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody& ball = make_ball(w, "Ball", {0, 0.5f, 0});
  w.run_seconds(0.5f);
  EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
  floor.set_layer(9);
  w.run_seconds(0.5f);
  EXPECT_LT(ball.position().y, 0.0f) << "the ball falls through the floor it now ignores";
}

TEST(StaticSync, AStaticMovedAndGoneInOneFrameLeavesNothingBehind) {
  Steps s;
  s.step.transform().translate({3, 0, 0});
  s.w.scene.destroy(s.step);
  s.w.run_frames(1);
  run_steps(s.w, 1);
  EXPECT_LT(s.top_at(0), 0);
  EXPECT_LT(s.top_at(3), 0);
  EXPECT_EQ(physics(s.w).collider_count(), 0u);

  Steps t;  // disabled after a move: it leaves, and comes back where it is now
  BoxCollider& box = *t.step.get_component<BoxCollider>();
  t.step.transform().translate({3, 0, 0});
  box.set_enabled(false);
  run_steps(t.w, 1);
  EXPECT_LT(t.top_at(3), 0);
  box.set_enabled(true);
  run_steps(t.w, 1);
  EXPECT_NEAR(t.top_at(3), 1.5f, 1e-3f);
}
