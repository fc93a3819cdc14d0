/*
 * Checks which contact calls the physics world makes to behaviours, for which pairs and in what
 * order, covering triggers, solid collisions and layer filtering. Tests place colliders, attach
 * recorders that append strings such as "Zone:trigger_enter:Mover" to one shared log, then move or
 * drop a body, run physics steps and compare the log with the expected list. A new position shows
 * up in the log only after a further step, so each move is followed by one. The log keeps growing
 * until it is cleared: TriggerScene::step() clears it before each step, while the other tests
 * compare everything logged since the start or since their own clear.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_scene.h"

using namespace engine;
using Events = std::vector<std::string>;

namespace {

/// A static trigger box "Zone" at the origin and a kinematic ball "Mover" outside it, both
/// recorded.
struct TriggerScene {
  // The recorders keep a pointer to this log, so it is declared before the world and outlives it
  // on destruction. The two references below are built from the world and so must come after it.
  Events log;
  TestWorld w;
  GameObject& zone = make_box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  Rigidbody& mover = make_ball(w, "Mover", {-5, 0, 0}, 0.5f, true);
  TriggerScene() {
    zone.add_component<ContactRecorder>(&log);
    mover.game_object().add_component<ContactRecorder>(&log);
  }
  // The zone spans x from -1 to 1 and the ball has radius 0.5, so they overlap while x is between
  // -1.5 and 1.5.
  void move_to(float x) { mover.transform().set_position({x, 0, 0}); }
  /// One physics step; returns what it reported.
  Events step() {
    log.clear();
    // Steps are counted rather than frames because a frame can pass without a physics step, and
    // the log would then be read before the new position had been looked at.
    run_steps(w, 1);
    return log;
  }
};

// The order matters where a test compares without sorting: both sides hear the enter before either
// hears the stay, and the zone comes first each time.
const Events kEnter = {"Zone:trigger_enter:Mover", "Mover:trigger_enter:Zone",
                       "Zone:trigger_stay:Mover", "Mover:trigger_stay:Zone"};
const Events kStay = {"Zone:trigger_stay:Mover", "Mover:trigger_stay:Zone"};
const Events kExit = {"Zone:trigger_exit:Mover", "Mover:trigger_exit:Zone"};

/// Order aside: a collider enabled again reports after those that stayed enabled.
Events sorted(Events log) {
  std::sort(log.begin(), log.end());
  return log;
}

}  // namespace

TEST(Triggers, EnterOnceStayEveryStepExitWhenTheOverlapEnds) {
  TriggerScene s;
  EXPECT_EQ(s.step(), Events{});
  s.move_to(0);
  EXPECT_EQ(s.step(), kEnter);  // the first step of the overlap also counts as a stay
  EXPECT_EQ(s.step(), kStay);
  // The ball now spans 0.3 to 1.3 and the box ends at 1, so moving within the zone must not bring
  // a second enter.
  s.move_to(0.8f);  // still overlapping: the ball reaches into the box
  EXPECT_EQ(s.step(), kStay);
  s.move_to(5);
  EXPECT_EQ(s.step(), kExit);
  EXPECT_EQ(s.step(), Events{});
}

TEST(Triggers, DeactivationEndsTheOverlapSilentlyAndReactivationStartsAfresh) {
  // Run once for each side, because the side that stays active must not hear an exit either.
  for (const bool deactivate_zone : {false, true}) {
    TriggerScene s;
    s.move_to(0);
    s.step();
    // The second step takes the overlap past its enter, so the deactivation below interrupts one
    // that is only reporting stays.
    s.step();
    GameObject& gone = deactivate_zone ? s.zone : s.mover.game_object();
    gone.set_active(false);
    EXPECT_EQ(s.step(), Events{}) << "no exit for " << gone.name();
    EXPECT_EQ(s.step(), Events{});
    gone.set_active(true);
    EXPECT_EQ(sorted(s.step()), sorted(kEnter)) << gone.name();
    EXPECT_EQ(sorted(s.step()), sorted(kStay));
    // Leaving while inactive: nothing when it comes back outside.
    gone.set_active(false);
    // In one pass the mover itself is moved while inactive, in the other it leaves a zone that is
    // inactive. Either way the old overlap must not come back as a late exit.
    s.move_to(5);
    s.step();
    gone.set_active(true);
    EXPECT_EQ(s.step(), Events{});
  }
}

TEST(Triggers, DisablingTheColliderEndsTheOverlapSilently) {
  TriggerScene s;
  s.move_to(0);
  s.step();
  // Only the collider is switched off. The zone object and its recorder stay active, so the
  // silence comes from the overlap ending and not from a recorder that cannot hear.
  auto* collider = s.zone.get_component<BoxCollider>();
  collider->set_enabled(false);
  EXPECT_EQ(s.step(), Events{});
  collider->set_enabled(true);
  EXPECT_EQ(sorted(s.step()), sorted(kEnter));
}

// Each row pairs two unit boxes, at least one of them a trigger. Two static sides stay silent even
// when both are triggers, while a kinematic or a dynamic body on either side is enough, whichever
// side holds the trigger.
TEST(Triggers, APairReportsOnlyWhenOneSideHasARigidBody) {
  enum Side { STATIC_SOLID, STATIC_TRIGGER, KINEMATIC_SOLID, KINEMATIC_TRIGGER, DYNAMIC_SOLID };
  struct Case {
    Side zone, mover;
    bool reports;
  } cases[] = {
      {STATIC_TRIGGER, STATIC_SOLID, false},      {STATIC_TRIGGER, STATIC_TRIGGER, false},
      {STATIC_TRIGGER, KINEMATIC_SOLID, true},    {STATIC_TRIGGER, DYNAMIC_SOLID, true},
      {STATIC_SOLID, KINEMATIC_TRIGGER, true},    {STATIC_TRIGGER, KINEMATIC_TRIGGER, true},
      {KINEMATIC_TRIGGER, KINEMATIC_SOLID, true},
  };
  for (const Case& c : cases) {
    Events log;
    TestWorld w;
    auto build = [&](const char* name, Side side, float x) -> GameObject& {
      GameObject& go = make_box(w, name, {x, 0, 0}, {1, 1, 1},
                                side == STATIC_TRIGGER || side == KINEMATIC_TRIGGER);
      if (side == KINEMATIC_SOLID || side == KINEMATIC_TRIGGER)
        go.add_component<Rigidbody>().set_is_kinematic(true);
      // Without gravity the dynamic box stays at x 5 through the first step, so only the move
      // below brings it to the zone.
      if (side == DYNAMIC_SOLID) go.add_component<Rigidbody>().set_use_gravity(false);
      go.add_component<ContactRecorder>(&log);
      return go;
    };
    build("Zone", c.zone, 0);
    GameObject& mover = build("Mover", c.mover, 5);
    run_steps(w, 1);
    // The boxes now span -0.5 to 0.5 and 0 to 1 along x. The step before this found them apart, so
    // a reporting pair logs exactly one enter and one stay per side.
    mover.transform().set_position({0.5f, 0, 0});
    run_steps(w, 1);
    if (c.reports)
      EXPECT_EQ(log, kEnter) << c.zone << " / " << c.mover;
    else
      EXPECT_EQ(log, Events{}) << c.zone << " / " << c.mover;
  }
}

TEST(Triggers, AChildColliderReportsToItsOwnObjectAndItsBodysObject) {
  Events log;
  TestWorld w;
  GameObject& body = w.make("Body", nullptr, {-5, 0, 0});
  body.add_component<Rigidbody>().set_is_kinematic(true);
  body.add_component<ContactRecorder>(&log);
  // The position is relative to the body, so the sensor starts at (-5, 1, 0) and lands on the
  // wall's centre when the body moves to the origin.
  GameObject& sensor = w.make("Sensor", &body, {0, 1, 0});
  sensor.add_component<SphereCollider>().set_is_trigger(true);
  sensor.add_component<ContactRecorder>(&log);
  GameObject& wall = make_box(w, "Wall", {0, 1, 0}, {1, 1, 1});
  wall.add_component<ContactRecorder>(&log);
  run_steps(w, 1);
  // The sensor has no rigid body of its own; its collider belongs to the one on its parent, which
  // is why the parent's behaviours are told as well.
  EXPECT_EQ(sensor.get_component<SphereCollider>()->attached_rigidbody(),
            body.get_component<Rigidbody>());
  body.transform().set_position({0, 0, 0});
  run_steps(w, 1);
  // The wall is told about the sensor's collider; the sensor and its body about the wall.
  const Events expected = {"Sensor:trigger_enter:Wall", "Body:trigger_enter:Wall",
                           "Wall:trigger_enter:Sensor", "Sensor:trigger_stay:Wall",
                           "Body:trigger_stay:Wall",    "Wall:trigger_stay:Sensor"};
  EXPECT_EQ(log, expected);
}

namespace {

/// Handles only trigger stays, through a class between it and Behaviour.
class StayCounter : public Behaviour {
 public:
  int stays = 0;
  void on_trigger_stay(Collider&) override { ++stays; }
};
// Overrides nothing itself, so its handler is found only if the lookup goes past the most derived
// class.
class InheritedStayCounter : public StayCounter {};

/// Handles only collisions: never told of a trigger.
class CollisionOnly : public Behaviour {
 public:
  int calls = 0;
  void on_collision_enter(const Collision&) override { ++calls; }
  void on_collision_exit(const Collision&) override { ++calls; }
};

}  // namespace

// The world tells an object only the kinds of contact its behaviours handle, as their classes
// (or the classes between them and Behaviour) override them, however late they were added.
TEST(Triggers, HandlersAreFoundByTheCallsTheirClassesOverride) {
  TriggerScene s;
  auto& inherited = s.zone.add_component<InheritedStayCounter>();
  auto& collisions_only = s.zone.add_component<CollisionOnly>();
  // A second static trigger in the same place as the zone. The two overlap each other all the
  // time, yet neither has a rigid body, so that pair adds nothing to the log.
  GameObject& plain = s.w.make("Plain", nullptr, {0, 0, 0});
  plain.add_component<BoxCollider>().set_is_trigger(true);
  s.w.scene.load();
  s.move_to(0);
  s.step();
  s.step();
  // Two steps give two stays, since the step that begins the overlap counts as one.
  EXPECT_EQ(inherited.stays, 2);
  EXPECT_EQ(collisions_only.calls, 0);
  // Added in the middle of an overlap, to an object that had no handler at all.
  auto& late = plain.add_component<StayCounter>();
  // StayCounter counts without logging, so the call to Plain shows in late.stays and not in this
  // list. The overlap is already running, so the new handler gets a stay with no enter before it.
  EXPECT_EQ(sorted(s.step()), sorted(Events{"Zone:trigger_stay:Mover", "Mover:trigger_stay:Zone",
                                            "Mover:trigger_stay:Plain"}));
  EXPECT_EQ(late.stays, 1);
  EXPECT_EQ(inherited.stays, 3);
}

TEST(Triggers, DisabledBehavioursAreNotTold) {
  TriggerScene s;
  // Only the recorder is disabled. The mover's collider still takes part, so the zone goes on
  // hearing about it.
  s.mover.game_object().get_component<ContactRecorder>()->set_enabled(false);
  s.move_to(0);
  EXPECT_EQ(s.step(), (Events{"Zone:trigger_enter:Mover", "Zone:trigger_stay:Mover"}));
}

TEST(Triggers, AHandlerMayDeactivateTheOtherSide) {
  TriggerScene s;
  // The recorder logs the event before it runs this hook, so the zone's enter is already written
  // when the mover goes inactive. The mover's enter and both stays of the same step are still to
  // come, and all three are dropped.
  s.zone.get_component<ContactRecorder>()->on_enter = [](ContactRecorder&, Collider& other) {
    other.game_object().set_active(false);
  };
  s.move_to(0);
  EXPECT_EQ(s.step(), (Events{"Zone:trigger_enter:Mover"}))
      << "the mover left before it could be told";
  EXPECT_EQ(s.step(), Events{});
  // With the hook still set, the mover would be deactivated again at the next enter.
  s.zone.get_component<ContactRecorder>()->on_enter = nullptr;
  s.mover.game_object().set_active(true);
  EXPECT_EQ(s.step(), kEnter);
}

TEST(Triggers, DestroyingAnOverlappingObjectReportsNoExit) {
  TriggerScene s;
  s.move_to(0);
  s.step();
  s.w.scene.destroy(s.mover.game_object());
  s.w.run_frames(1);
  EXPECT_EQ(s.step(), Events{});
}

TEST(Collisions, EnterAndExitCarryTheOtherSideAndTheContact) {
  Events log;
  TestWorld w;
  GameObject& ground = make_ground(w);
  ground.add_component<ContactRecorder>(&log);
  // The ball's lowest point starts 1.5 m above the ground, so it lands after about 0.55 s at about
  // 5.4 m/s, well within the second that follows and beyond the 4 m/s checked below.
  Rigidbody& ball = make_ball(w, "Ball", {0, 2, 0});
  auto& rec = ball.game_object().add_component<ContactRecorder>(&log);
  w.run_seconds(1);
  EXPECT_EQ(log, (Events{"Ground:collision_enter:Ball", "Ball:collision_enter:Ground"}));
  ASSERT_EQ(rec.collisions.size(), 1u);
  // This refers into the recorder's list, which the exit call at the end of the test appends to
  // and may reallocate, so it must not be read after that.
  const Collision& hit = rec.collisions[0];
  EXPECT_EQ(hit.collider, ground.get_component<BoxCollider>());
  EXPECT_EQ(hit.game_object, &ground);
  // The ground is a bare collider without a rigid body, so the ball's side gets null here while
  // the ground's side gets the ball's body.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.this_collider, ball.game_object().get_component<SphereCollider>());
  expect_vec(hit.normal, dir::up, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0, 0.05f);
  EXPECT_LT(hit.relative_velocity.y, -4.0f) << "falling onto the ground";
  // Each side gets the contact from its own point of view: the ball sees the normal up and a
  // downward velocity, and the ground sees both reversed.
  const Collision& seen_by_ground = ground.get_component<ContactRecorder>()->collisions.at(0);
  EXPECT_EQ(seen_by_ground.rigidbody, &ball);
  expect_vec(seen_by_ground.normal, dir::down, 1e-3f);
  EXPECT_GT(seen_by_ground.relative_velocity.y, 4.0f);

  log.clear();
  w.run_seconds(1);
  EXPECT_EQ(log, Events{}) << "resting contact stays begun";
  ball.set_use_gravity(false);
  // With no gravity, 3 m/s upward for half a second lifts the ball about 1.5 m clear of the
  // ground.
  ball.set_velocity({0, 3, 0});
  w.run_seconds(0.5f);
  EXPECT_EQ(log, (Events{"Ground:collision_exit:Ball", "Ball:collision_exit:Ground"}));
}

TEST(Collisions, AChildColliderOfABodyReportsToBothObjects) {
  Events log;
  TestWorld w;
  make_ground(w);
  GameObject& body = w.make("Cart", nullptr, {0, 1, 0});
  body.add_component<Rigidbody>();
  body.add_component<ContactRecorder>(&log);
  // The wheel's centre is at height 0.5 and its radius is 0.25, so it falls 0.25 m. The cart has
  // no collider itself and hears of the landing only through the wheel, after the wheel's own
  // object. The ground has no recorder, so it adds no lines.
  GameObject& wheel = w.make("Wheel", &body, {0, -0.5f, 0});
  wheel.add_component<SphereCollider>().set_radius(0.25f);
  wheel.add_component<ContactRecorder>(&log);
  w.run_seconds(1);
  EXPECT_EQ(log, (Events{"Wheel:collision_enter:Ground", "Cart:collision_enter:Ground"}));
}

TEST(Layers, IgnoredLayersNeitherCollideNorReport) {
  Events log;
  TestWorld w;
  const int ghosts = 9;
  physics(w).ignore_layer_collision(layers().name_to_layer("Ground"), ghosts);
  // Set as (Ground, ghosts) and asked as (ghosts, Ground): the rule holds in both directions.
  EXPECT_TRUE(physics(w).get_ignore_layer_collision(ghosts, layers().name_to_layer("Ground")));
  make_ground(w).add_component<ContactRecorder>(&log);
  Rigidbody& ghost = make_ball(w, "Ghost", {0, 1, 0});
  ghost.game_object().set_layer(ghosts);
  Rigidbody& ball = make_ball(w, "Ball", {3, 1, 0});
  w.run_seconds(1);
  // One second of free fall is about 4.9 m, so a ghost starting at height 1 ends near -3.9.
  EXPECT_LT(ghost.position().y, -1.0f) << "fell through";
  EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
  EXPECT_EQ(log, (Events{"Ground:collision_enter:Ball"}));
  // Colliding again once the layers no longer ignore each other.
  physics(w).ignore_layer_collision(layers().name_to_layer("Ground"), ghosts, false);
  // The ghost is far below the ground and falling fast by now, so it is put back above the ground
  // and stopped before the layers are tried again.
  ghost.set_position({0, 1, 0});
  ghost.set_velocity({0, 0, 0});
  w.run_seconds(1);
  EXPECT_NEAR(ghost.position().y, 0.5f, 0.01f);
}

TEST(Layers, ChangingAnObjectsLayerRefiltersIt) {
  TestWorld w;
  physics(w).ignore_layer_collision(0, 9);
  // A plain box is used instead of make_ground, which would move the floor to the "Ground" layer
  // and away from the pair ignored above.
  make_box(w, "Floor", {0, -0.5f, 0}, {20, 1, 20});
  Rigidbody& ball = make_ball(w, "Ball", {0, 0.5f, 0});
  w.run_seconds(0.5f);
  EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
  // The ball is already resting on the floor, so the change must also release an existing contact
  // and not just filter new ones. Half a second of fall is about 1.2 m, enough to bring it below
  // 0.
  ball.game_object().set_layer(9);
  w.run_seconds(0.5f);
  EXPECT_LT(ball.position().y, 0.0f);
}

TEST(Triggers, ABodyRestingInsideAZoneStaysEveryStep) {
  Events log;
  TestWorld w;
  make_ground(w);
  make_box(w, "Slime", {0, 1, 0}, {6, 2, 6}, true);  // a trigger the character stands in
  // The zone fills heights 0 to 2 and the capsule starts from 0.2 to 2.2, so they overlap from the
  // first step and 100 steps give exactly 100 stays. It then settles on the ground with its centre
  // at 1, still inside.
  Rigidbody& character = make_capsule_body(w, "Character", {0, 1.2f, 0});
  character.set_constraints(RigidbodyConstraints::FREEZE_ROTATION);
  character.game_object().add_component<ContactRecorder>(&log);
  run_steps(w, 100);
  // Captures the log by reference, so the same lambda counts only the new events after the clear
  // below.
  const auto count = [&](const std::string& e) { return std::count(log.begin(), log.end(), e); };
  EXPECT_EQ(count("Character:trigger_enter:Slime"), 1);
  EXPECT_EQ(count("Character:trigger_stay:Slime"), 100);
  EXPECT_EQ(count("Character:trigger_exit:Slime"), 0);
  EXPECT_EQ(count("Character:collision_enter:Ground"), 1);
  // Walking out of the zone.
  character.set_position({10, 1, 0});
  log.clear();
  run_steps(w, 2);
  EXPECT_EQ(count("Character:trigger_exit:Slime"), 1);
  EXPECT_EQ(count("Character:trigger_stay:Slime"), 0);
}

TEST(Triggers, OnlyTheShapesThemselvesOverlapNotTheirBoundingBoxes) {
  // A zone at the origin and a kinematic mover near its surface or corner: a few hundredths in
  // or out, deep inside, and beside a corner where the bounding boxes overlap but the shapes
  // do not. A compound mover reports the child that reaches in, and only it.
  enum Zone { BOX2, SPHERE1 };                   // 2 × 2 × 2 box; sphere of radius 1
  enum Mover { BALL, CAPSULE, CUBE, COMPOUND };  // r 0.5; r 0.5 h 2 upright; 1 × 1 × 1; two balls
  struct Case {
    Zone zone;
    Mover mover;
    Vec3 at;
    bool overlaps;
  };
  // Straight on, the limit is the sum of the half sizes: 1 + 0.5 = 1.5, so 1.48 touches and 1.52
  // does not. Beside the box corner at (1, 1), a ball at (1.4, 1.4) is 0.57 away, more than its
  // radius of 0.5, while one at (1.3, 1.3) is 0.42 away. For the sphere the cube's nearest corner
  // counts: (0.6, 0.6) is 0.85 from the centre and inside radius 1, (0.8, 0.8) is 1.13 and
  // outside.
  const Case cases[] = {
      {BOX2, BALL, {1.48f, 0, 0}, true},
      {BOX2, BALL, {1.52f, 0, 0}, false},
      {BOX2, BALL, {1.4f, 1.4f, 0}, false},  // beside the corner
      {BOX2, BALL, {1.3f, 1.3f, 0}, true},
      {BOX2, BALL, {0, 0, 0}, true},  // deep inside
      {BOX2, CAPSULE, {0, 1.98f, 0}, true},
      {BOX2, CAPSULE, {0, 2.02f, 0}, false},
      {BOX2, CAPSULE, {0, 0.2f, 0}, true},  // the capsule's segment inside the box
      {BOX2, CUBE, {1.48f, 0, 0}, true},
      {BOX2, CUBE, {1.52f, 0, 0}, false},
      {SPHERE1, CUBE, {1.48f, 0, 0}, true},
      {SPHERE1, CUBE, {1.52f, 0, 0}, false},
      {SPHERE1, CUBE, {1.1f, 1.1f, 0}, true},
      {SPHERE1, CUBE, {1.3f, 1.3f, 0}, false},  // beside the cube's corner
      {SPHERE1, CAPSULE, {1.48f, 0.5f, 0}, true},
      {SPHERE1, CAPSULE, {1.52f, 0.5f, 0}, false},
      {BOX2, COMPOUND, {2.9f, 0, 0}, true},  // the near ball reaches in
      {BOX2, COMPOUND, {3.02f, 0, 0}, false},
  };
  for (const Case& c : cases) {
    Events log;
    TestWorld w;
    GameObject& zone = w.make("Zone");
    if (c.zone == BOX2) {
      auto& box = zone.add_component<BoxCollider>();
      box.set_size({2, 2, 2});
      box.set_is_trigger(true);
    } else {
      auto& sphere = zone.add_component<SphereCollider>();
      sphere.set_radius(1);
      sphere.set_is_trigger(true);
    }
    zone.add_component<ContactRecorder>(&log);
    GameObject& mover = w.make("Mover", nullptr, {-10, 0, 0});
    switch (c.mover) {
      case BALL:
        mover.add_component<SphereCollider>().set_radius(0.5f);
        break;
      case CAPSULE:
        mover.add_component<CapsuleCollider>();
        break;
      case CUBE:
        mover.add_component<BoxCollider>().set_size({1, 1, 1});
        break;
      case COMPOUND:
        // The children sit 1.5 either side of the mover. At x 2.9 the near ball is centred at 1.4
        // and reaches in to 0.9, inside the box face at 1; at 3.02 it reaches only 1.02.
        for (const float x : {-1.5f, 1.5f})
          w.make(x < 0 ? "Near" : "Far", &mover, {x, 0, 0})
              .add_component<SphereCollider>()
              .set_radius(0.5f);
        break;
    }
    // The zone is static, so the pair reports only because the mover has a body. Being kinematic,
    // it stays exactly where it is placed, which margins of 0.02 depend on.
    mover.add_component<Rigidbody>().set_is_kinematic(true);
    run_steps(w, 1);
    mover.transform().set_position(c.at);
    run_steps(w, 1);
    // Events name the object that holds the collider, so a compound shows up under its child's
    // name and not as "Mover". Only the zone has a recorder, so only its lines are expected.
    const std::string who = c.mover == COMPOUND ? "Near" : "Mover";
    const Events expected =
        c.overlaps ? Events{"Zone:trigger_enter:" + who, "Zone:trigger_stay:" + who} : Events{};
    EXPECT_EQ(log, expected) << "zone " << c.zone << ", mover " << c.mover << " at "
                             << to_string(c.at);
  }
}
