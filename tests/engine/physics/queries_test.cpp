#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics_scene.h"

using namespace engine;

namespace {

/// From the top: a trigger at y 6, a default-layer box at y 3, the ground (top face y 0).
struct RayScene {
  TestWorld w;
  // Members initialise in declaration order, so w has to stay above the references that are made
  // from it.
  GameObject& ground = make_ground(w);
  GameObject& crate = make_box(w, "Crate", {0, 3, 0}, {1, 1, 1});
  GameObject& zone = make_box(w, "Zone", {0, 6, 0}, {4, 1, 4}, true);
  int ground_mask = layers().get_mask({"Ground"});
  RayScene() { w.scene.load(); }
};

}  // namespace

TEST(Raycast, SkipsOtherLayersAndTriggers) {
  RayScene s;
  struct Case {
    const char* what;
    int mask;
    float max_distance;
    const char* expected;  // null: no hit
    float distance;
  } cases[] = {
      {"everything: the crate's top, not the trigger above it", Layers::kAllMask, 20, "Crate",
       10 - 3.5f},
      {"the ground only: through the crate", s.ground_mask, 20, "Ground", 10},
      {"default layers", PhysicsWorld::kDefaultRaycastLayers, 20, "Crate", 6.5f},
      {"too short", Layers::kAllMask, 6, nullptr, 0},
      {"no layer", 0, 20, nullptr, 0},
  };
  for (const Case& c : cases) {
    // Straight down from y 10, the zone's top at 6.5 would give 3.5 if triggers counted. The
    // crate's top at 3.5 gives 6.5 and the ground at 0 gives 10. A reach of 6 ends at y 4, half a
    // unit above the crate.
    const auto hit = physics(s.w).raycast({0, 10, 0}, {0, -1, 0}, c.max_distance, c.mask);
    if (!c.expected) {
      EXPECT_FALSE(hit) << c.what;
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference hit; a miss ends the test
    // here along with the remaining cases.
    ASSERT_TRUE(hit) << c.what;
    EXPECT_EQ(hit->collider->game_object().name(), c.expected) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.what;
    expect_vec(hit->point, {0, 10 - c.distance, 0}, 1e-3f);
    expect_vec(hit->normal, dir::up, 1e-3f);
  }
}

TEST(Raycast, IgnoresWhatItStartsInsideAndBadRequests) {
  RayScene s;
  PhysicsWorld& p = physics(s.w);
  // The origin is the crate's centre. The crate is passed over although the mask includes it, and
  // the ground 3 below is the answer.
  const auto from_inside = p.raycast({0, 3, 0}, {0, -1, 0}, 20, Layers::kAllMask);
  ASSERT_TRUE(from_inside);
  EXPECT_EQ(from_inside->collider->game_object().name(), "Ground");
  // A zero direction, a reach of zero or less, and a NaN origin count as a miss, not as an error.
  EXPECT_FALSE(p.raycast({0, 10, 0}, {0, 0, 0}, 20));
  EXPECT_FALSE(p.raycast({0, 10, 0}, {0, -1, 0}, 0));
  EXPECT_FALSE(p.raycast({0, 10, 0}, {0, -1, 0}, -3));
  EXPECT_FALSE(p.raycast({NAN, 10, 0}, {0, -1, 0}, 20));
  // The direction need not be unit length.
  const auto scaled = p.raycast({0, 10, 0}, {0, -5, 0}, 20, s.ground_mask);
  ASSERT_TRUE(scaled);
  // Distance is in world units: 10, not the 2 that counting in multiples of the length-5 direction
  // would give.
  EXPECT_NEAR(scaled->distance, 10, 1e-3f);
}

TEST(Raycast, SeesBodiesAndNamesTheChildColliderHit) {
  TestWorld w;
  GameObject& body = w.make("Cart", nullptr, {0, 5, 0});
  body.add_component<Rigidbody>().set_use_gravity(false);
  for (float x : {-2.0f, 2.0f}) {
    GameObject& part = w.make(x < 0 ? "Left" : "Right", &body, {x, 0, 0});
    part.add_component<BoxCollider>();
  }
  w.scene.load();
  const auto right = physics(w).raycast({2, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->collider->game_object().name(), "Right");
  // The default box is one unit high, so the part's top is at 5.5 and 10 - 5.5 = 4.5.
  EXPECT_NEAR(right->distance, 4.5f, 1e-3f);
  // The part has no rigid body of its own; its collider attaches to the one on the parent.
  EXPECT_EQ(right->collider->attached_rigidbody(), body.get_component<Rigidbody>());
  // The parts cover x from -2.5 to -1.5 and from 1.5 to 2.5, so a ray at x 0 would hit only if the
  // body were tested as one enclosing box.
  EXPECT_FALSE(physics(w).raycast({0, 10, 0}, {0, -1, 0}, 20)) << "between the parts";
}

TEST(Raycast, ChildLayersAreTestedOneByOne) {
  TestWorld w;
  GameObject& body = w.make("Platform", nullptr, {0, 0, 0});
  body.add_component<Rigidbody>().set_is_kinematic(true);
  GameObject& top = w.make("Top", &body, {0, 1, 0});
  top.add_component<BoxCollider>();
  top.set_layer(layers().name_to_layer("Ground"));
  GameObject& bottom = w.make("Bottom", &body, {0, -1, 0});
  bottom.add_component<BoxCollider>();
  w.scene.load();
  const auto hit = physics(w).raycast({0, -5, 0}, {0, 1, 0}, 20, layers().get_mask({"Ground"}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->game_object().name(), "Top");
  EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
  // A part that moves to the mask's layer is seen from the next step; one that leaves is not.
  bottom.set_layer(layers().name_to_layer("Ground"));
  top.set_layer(0);
  run_steps(w, 1);
  const auto moved = physics(w).raycast({0, 5, 0}, {0, -1, 0}, 20, layers().get_mask({"Ground"}));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->collider->game_object().name(), "Bottom") << "through the top";
  EXPECT_NEAR(moved->distance, 5.5f, 1e-3f);
  EXPECT_FALSE(physics(w).raycast({0, 5, 0}, {0, -1, 0}, 20, layers().get_mask({"UI"})))
      << "a layer nothing is on";
}

TEST(Bounds, BoxRotatedFortyFiveDegreesIsEnclosed) {
  TestWorld w;
  GameObject& parent = w.make("Parent", nullptr, {1, 2, 3});
  parent.transform().set_local_scale({2, 1, 1});
  GameObject& go = w.make("Zone", &parent, {0, 0, 0});
  go.transform().set_rotation(euler(0, 45, 0));
  auto& box = go.add_component<BoxCollider>();
  box.set_size({2, 1, 2});
  box.set_center({0, 1, 0});
  struct Case {
    Vec3 parent_scale;
    Vec3 expected_extents;
  } cases[] = {
      {{1, 1, 1}, {std::sqrt(2.0f), 0.5f, std::sqrt(2.0f)}},
      {{1, 2, 1}, {std::sqrt(2.0f), 1.0f, std::sqrt(2.0f)}},
  };
  for (const Case& c : cases) {
    // Replaces the scale set above, and bounds() has to show it at once. Half sizes 1 and 1 turned
    // by 45 degrees reach cos 45 + sin 45 = √2 along x and z; a y scale of 2 doubles the half
    // height from 0.5 to 1.
    parent.transform().set_local_scale(c.parent_scale);
    const Bounds b = box.bounds();
    expect_vec(b.extents, c.expected_extents, 1e-4f);
    expect_vec(b.center, go.transform().transform_point({0, 1, 0}), 1e-4f);
    // Every corner of the box is inside; each face of the bounds is touched by a corner.
    Vec3 lo(1e9f), hi(-1e9f);
    // The three bits of i pick the sign on x, y and z: i = 5 gives the local corner (1, 0.5, 1).
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner = go.transform().transform_point(
          Vec3(i & 1 ? 1.0f : -1.0f, (i & 2 ? 0.5f : -0.5f) + 1, i & 4 ? 1.0f : -1.0f));
      // The corner is drawn in by a hundred-thousandth of its way to the centre, so rounding on a
      // face does not count as outside.
      EXPECT_TRUE(b.contains(corner + (b.center - corner) * 1e-5f)) << to_string(corner);
      lo = glm::min(lo, corner);
      hi = glm::max(hi, corner);
    }
    expect_vec(lo, b.min(), 1e-4f);
    expect_vec(hi, b.max(), 1e-4f);
  }
}

TEST(Bounds, SphereAndCapsule) {
  TestWorld w;
  GameObject& ball = w.make("Ball", nullptr, {1, 1, 1});
  ball.transform().set_local_scale({1, 3, 2});
  auto& sphere = ball.add_component<SphereCollider>();
  sphere.set_radius(0.5f);
  // A sphere stays round under uneven scale by taking the largest factor: 0.5 · 3 = 1.5 on each
  // axis.
  expect_vec(sphere.bounds().extents, {1.5f, 1.5f, 1.5f});
  GameObject& lying = w.make("Lying", nullptr, {0, 0, 0});
  lying.transform().set_rotation(euler(0, 0, 90));  // its y axis along world x
  auto& capsule = lying.add_component<CapsuleCollider>();
  capsule.set_radius(0.5f);
  capsule.set_height(3);
  // Height includes the caps, so half of 3 lies along x and the radius on the other two axes.
  expect_vec(capsule.bounds().extents, {1.5f, 0.5f, 0.5f});
  capsule.set_height(0.5f);  // shorter than its caps: a sphere
  expect_vec(capsule.bounds().extents, {0.5f, 0.5f, 0.5f});
}

TEST(StaticColliders, AMovedStaticBoxPushesARestingCapsule) {
  TestWorld w;
  make_ground(w);
  Rigidbody& character = make_capsule_body(w, "Character", {0, 1, 0});
  character.set_constraints(RigidbodyConstraints::FREEZE_ROTATION);
  GameObject& wall = make_box(w, "Wall", {-2, 1, 0}, {1, 1.5f, 3});
  w.run_seconds(0.5f);
  expect_vec(character.position(), {0, 1, 0}, 0.01f);
  for (int i = 0; i < 60; ++i) {
    wall.transform().translate({0.05f, 0, 0}, Space::WORLD);
    w.run_frames(1);
  }
  // Sixty moves of 0.05 bring the wall from x -2 to 1, so its front is at 1.5. A capsule just
  // touching it has its centre at 2, which is what the later check asks for.
  const float wall_front = wall.transform().position().x + 0.5f;
  EXPECT_GT(character.position().x, wall_front) << "pushed along";
  w.run_seconds(0.5f);  // a teleported static collider pushes by depenetration, which trails
  EXPECT_GT(character.position().x, wall_front + 0.5f - 0.01f)
      << "out of the wall (within the solver's slop)";
  EXPECT_NEAR(character.position().y, 1, 0.05f);
}

TEST(StaticColliders, FollowTheirTransformsAndParents) {
  TestWorld w;
  GameObject& group = w.make("Group", nullptr, {0, 0, 0});
  GameObject& step = w.make("Step", &group, {0, 1, 0});
  step.add_component<BoxCollider>();
  run_steps(w, 1);
  group.transform().set_position({10, 0, 0});
  run_steps(w, 1);
  // The old place must be empty, or the shape was copied instead of moved.
  EXPECT_FALSE(physics(w).raycast({0, 5, 0}, {0, -1, 0}, 10));
  const auto hit = physics(w).raycast({10, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);
  // A new scale rebuilds the shape.
  group.transform().set_local_scale({1, 3, 1});
  run_steps(w, 1);
  const auto scaled = physics(w).raycast({10, 10, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(scaled);
  // The parent's scale of 3 lifts the box's centre from 1 to 3 and its half height from 0.5 to
  // 1.5, so the top is at 4.5.
  EXPECT_NEAR(scaled->distance, 10 - 4.5f, 1e-3f);
}

TEST(PhysicsWorld, CountsAndTeardown) {
  auto w = std::make_unique<TestWorld>();
  make_ground(*w);
  Rigidbody& rb = make_capsule_body(*w, "A", {0, 2, 0});
  w->run_frames(2);
  EXPECT_EQ(physics(*w).collider_count(), 2u);
  EXPECT_EQ(physics(*w).body_count(), 1u);
  rb.game_object().set_active(false);
  // The counts drop as soon as the object is deactivated, with no frame run in between.
  EXPECT_EQ(physics(*w).collider_count(), 1u);
  EXPECT_EQ(physics(*w).body_count(), 0u);
  rb.game_object().set_active(true);
  w->run_frames(2);
  w.reset();  // the scene goes with its bodies still in the world
}

TEST(Raycast, WithoutSyncItSeesOnlyWhatTheWorldHasTakenIn) {
  TestWorld w;
  PhysicsWorld& p = physics(w);
  run_steps(w, 1);
  make_box(w, "Crate", {0, 0, 0}, {2, 2, 2});  // enabled after the step
  EXPECT_FALSE(p.raycast_no_sync({0, 10, 0}, {0, -1, 0}, 20)) << "not taken in yet";
  const auto synced = p.raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(synced) << "a raycast takes it in";
  // The intake done by the raycast lasts, so the unsynced query now finds the same crate, top at y
  // 1.
  const auto after = p.raycast_no_sync({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->collider, synced->collider);
  EXPECT_NEAR(after->distance, 9, 1e-3f);
}

// Rays follow every change of what they can hit: statics moved, turned triggers, disabled or put
// on another layer; bodies as they fall, leave the world and come back.
TEST(Raycast, FollowsWhatItCanHitThroughEveryChange) {
  TestWorld w;
  make_ground(w);
  GameObject& crate = make_box(w, "Crate", {0, 3, 0}, {1, 1, 1});
  Rigidbody& runner = make_capsule_body(w, "Runner", {-5, 6, 0});
  w.scene.load();
  PhysicsWorld& p = physics(w);
  auto down_at = [&](float x, int mask = Layers::kAllMask) -> std::string {
    const auto hit = p.raycast({x, 10, 0}, {0, -1, 0}, 20, mask);
    return hit ? hit->collider->game_object().name() : "nothing";
  };
  EXPECT_EQ(down_at(0), "Crate");

  crate.transform().set_position({5, 3, 0});
  run_steps(w, 1);
  EXPECT_EQ(down_at(0), "Ground") << "moved away";
  EXPECT_EQ(down_at(5), "Crate") << "moved here";

  crate.get_component<BoxCollider>()->set_is_trigger(true);
  EXPECT_EQ(down_at(5), "Ground") << "a trigger";
  crate.get_component<BoxCollider>()->set_is_trigger(false);
  EXPECT_EQ(down_at(5), "Crate");
  crate.get_component<BoxCollider>()->set_enabled(false);
  EXPECT_EQ(down_at(5), "Ground") << "disabled";
  crate.get_component<BoxCollider>()->set_enabled(true);
  const int ground_mask = layers().get_mask({"Ground"});
  EXPECT_EQ(down_at(5, ground_mask), "Ground");
  crate.set_layer(layers().name_to_layer("Ground"));
  run_steps(w, 1);
  EXPECT_EQ(down_at(5, ground_mask), "Crate") << "on the ground's layer";

  // The falling runner is met where the last step left it, by a ray across at its height.
  for (int step = 0; step < 40; ++step) {
    run_steps(w, 1);
    const auto hit = p.raycast({-10, runner.position().y, 0}, {1, 0, 0}, 20);
    ASSERT_TRUE(hit) << "step " << step;
    ASSERT_EQ(hit->collider->game_object().name(), "Runner") << "step " << step;
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f) << "step " << step;
  }
  runner.game_object().set_active(false);
  EXPECT_EQ(down_at(-5), "Ground") << "out of the world";
  runner.game_object().set_active(true);
  EXPECT_EQ(down_at(-5), "Runner") << "back";
}

// Of two colliders hit at the same distance the one enabled first is named.
TEST(Raycast, ATieGoesToTheColliderEnabledFirst) {
  TestWorld w;
  GameObject& a = make_box(w, "A", {0, 3, 0}, {1, 1, 1});
  make_box(w, "B", {0, 3, 0}, {1, 1, 1});
  w.scene.load();
  PhysicsWorld& p = physics(w);
  const auto first = p.raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->collider->game_object().name(), "A");
  a.get_component<BoxCollider>()->set_enabled(false);
  a.get_component<BoxCollider>()->set_enabled(true);
  const auto again = p.raycast({0, 10, 0}, {0, -1, 0}, 20);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->collider->game_object().name(), "B") << "A was enabled again after B";
}

// ray_hits answers what raycast's having a hit answers, for every kind of thing a ray meets or
// skips (statics on two layers, a trigger, a body of two parts, what it starts inside, bad
// requests), over a grid of rays, lengths and masks, and sees a collider enabled since the step.
TEST(Raycast, RayHitsSaysWhetherRaycastHits) {
  RayScene s;
  GameObject& cart = s.w.make("Cart", nullptr, {3, 2, 0});
  cart.add_component<Rigidbody>().set_is_kinematic(true);
  for (float z : {-1.5f, 1.5f}) {
    GameObject& part = s.w.make("Part", &cart, {0, 0, z});
    part.add_component<BoxCollider>();
  }
  s.w.scene.load();
  run_steps(s.w, 1);
  PhysicsWorld& p = physics(s.w);
  const int masks[] = {Layers::kAllMask, s.ground_mask, PhysicsWorld::kDefaultRaycastLayers,
                       ~s.ground_mask, 0};
  const Vec3 dirs[] = {{0, -1, 0}, {1, -0.3f, 0}, {-1, 0, 0.2f}, {0, 0, 1}, {0, 0, 0}};
  int hits = 0, misses = 0;
  RayHint hint;  // carried from ray to ray: it often names what this ray does not meet
  for (float x = -4; x <= 4; x += 0.5f)
    for (float y : {-0.5f, 0.5f, 2.0f, 3.0f, 7.0f})
      for (const Vec3& d : dirs)
        for (float length : {0.4f, 3.0f, 20.0f, -1.0f})
          for (const int mask : masks) {
            const Vec3 from{x, y, 0.25f};
            const bool expected = p.raycast(from, d, length, mask).has_value();
            ASSERT_EQ(p.ray_hits(from, d, length, mask), expected)
                << "from " << x << ", " << y << " along " << d.x << ", " << d.y << ", " << d.z
                << " for " << length << " on mask " << mask;
            ASSERT_EQ(p.ray_hits(from, d, length, mask, hint), expected)
                << "with a hint, from " << x << ", " << y << " along " << d.x << ", " << d.y << ", "
                << d.z << " for " << length << " on mask " << mask;
            (expected ? hits : misses)++;
          }
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
  EXPECT_FALSE(p.ray_hits({NAN, 10, 0}, {0, -1, 0}, 20));
  make_box(s.w, "Late", {-8, 3, 0}, {1, 1, 1});
  EXPECT_TRUE(p.ray_hits({-8, 10, 0}, {0, -1, 0}, 8)) << "enabled since the last step";
}

// A body moving a little each step (less than the room its leaf in the ray tree keeps) or
// teleported far is met where it is now, at the distance of its surface, and not where it was.
TEST(Raycast, MeetsABodyWhereItIsNowHoweverFarItMoved) {
  TestWorld w;
  Rigidbody& runner = make_capsule_body(w, "Runner", {0, 5, 0});  // radius 0.5
  runner.set_is_kinematic(true);
  w.scene.load();
  PhysicsWorld& p = physics(w);
  auto across_at = [&](float x) {  // a ray along z through the capsule's axis line
    const auto hit = p.raycast({x, 5, -10}, {0, 0, 1}, 20);
    return hit ? hit->distance : -1.0f;
  };
  float x = 0;
  for (int step = 0; step < 30; ++step) {
    x += step < 20 ? 0.07f : 3.0f;  // a run, then teleports
    runner.transform().set_position({x, 5, 0});
    run_steps(w, 1);
    ASSERT_NEAR(across_at(x), 9.5f, 1e-3f) << "step " << step;
    ASSERT_NEAR(across_at(x + 0.3f), 10 - std::sqrt(0.25f - 0.09f), 1e-3f) << "step " << step;
    ASSERT_EQ(across_at(x - 0.6f), -1.0f) << "behind it, step " << step;
    ASSERT_FALSE(p.ray_hits({x + 0.55f, 5, -10}, {0, 0, 1}, 20)) << "beside it, step " << step;
  }
}

// A hint that names a collider which has since moved, left the mask's layers, turned trigger or
// been disabled and enabled again says nothing: the ray's answer is what the world holds now.
TEST(Raycast, AStaleHintChangesNoAnswer) {
  TestWorld w;
  make_ground(w);
  GameObject& crate = make_box(w, "Crate", {0, 3, 0}, {1, 1, 1});
  w.scene.load();
  PhysicsWorld& p = physics(w);
  auto& box = *crate.get_component<BoxCollider>();
  const int mask = Layers::kAllMask & ~layers().get_mask({"Ground"});
  struct Case {
    const char* what;
    std::function<void()> change, undo;
  } cases[] = {
      {"moved away",
       [&] {
         crate.transform().set_position({6, 3, 0});
       },
       [&] {
         crate.transform().set_position({0, 3, 0});
       }},
      {"on another layer", [&] { crate.set_layer(layers().name_to_layer("Ground")); },
       [&] { crate.set_layer(0); }},
      {"a trigger", [&] { box.set_is_trigger(true); }, [&] { box.set_is_trigger(false); }},
      {"disabled", [&] { box.set_enabled(false); }, [&] { box.set_enabled(true); }},
  };
  for (const Case& c : cases) {
    RayHint hint;
    ASSERT_TRUE(p.ray_hits({0, 10, 0}, {0, -1, 0}, 20, mask, hint)) << c.what;
    c.change();
    run_steps(w, 1);
    EXPECT_FALSE(p.ray_hits({0, 10, 0}, {0, -1, 0}, 20, mask, hint)) << c.what;
    c.undo();
    run_steps(w, 1);
    EXPECT_TRUE(p.ray_hits({0, 10, 0}, {0, -1, 0}, 20, mask, hint)) << c.what << ", undone";
    EXPECT_FALSE(p.ray_hits({0.8f, 10, 0}, {0, -1, 0}, 20, mask, hint)) << c.what << ", beside";
  }
}

// rays_hit says whether any of its rays hits, as ray_hits of each would: bundles of five probes
// (a racer's ground probes) above, across and beside the ground, a crate, a trigger and a body,
// in the air above everything and with a bad origin among them, over lengths and masks.
TEST(Raycast, RaysHitSaysWhetherAnyOfTheRaysHits) {
  RayScene s;
  GameObject& cart = s.w.make("Cart", nullptr, {3, 2, 0});
  cart.add_component<Rigidbody>().set_is_kinematic(true);
  s.w.make("Part", &cart, {0, 0, 1.5f}).add_component<BoxCollider>();
  s.w.scene.load();
  run_steps(s.w, 1);
  PhysicsWorld& p = physics(s.w);
  const int masks[] = {Layers::kAllMask, s.ground_mask, ~s.ground_mask};
  const Vec3 dirs[] = {{0, -1, 0}, {1, -0.3f, 0}};
  RayHint hint;
  int hits = 0, misses = 0;
  for (float x = -12; x <= 12; x += 0.75f)
    for (float y : {-0.2f, 0.2f, 0.6f, 2.1f, 3.7f, 6.2f, 30.0f})
      for (const Vec3& d : dirs)
        for (float length : {0.3f, 2.0f})
          for (const int mask : masks) {
            Vec3 origins[5];
            bool expected = false;
            for (int i = 0; i < 5; ++i) {
              origins[i] = {x + (i & 1 ? 0.5f : -0.5f) * (i > 0), y,
                            (i & 2 ? 0.5f : -0.5f) * (i > 0)};
              expected = expected || p.ray_hits(origins[i], d, length, mask);
            }
            ASSERT_EQ(p.rays_hit(origins, d, length, mask, hint), expected)
                << "about " << x << ", " << y << " along " << d.x << ", " << d.y << " for "
                << length << " on mask " << mask;
            (expected ? hits : misses)++;
          }
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 100);
  const Vec3 with_a_bad_one[] = {{NAN, 1, 0}, {0, 0.2f, 0}};
  EXPECT_TRUE(p.rays_hit(with_a_bad_one, {0, -1, 0}, 0.3f, s.ground_mask, hint));
  EXPECT_FALSE(
      p.rays_hit(std::span<const Vec3>(with_a_bad_one, 1), {0, -1, 0}, 0.3f, s.ground_mask, hint));
  EXPECT_FALSE(p.rays_hit(with_a_bad_one, {0, 0, 0}, 0.3f, s.ground_mask, hint));
}
