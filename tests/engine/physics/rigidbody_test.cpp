/*
 * Drives Rigidbody through small scenes and compares the resulting motion with values worked out
 * by hand for a physics step of 0.02 s. A test builds its own TestWorld, changes a body by its
 * setters, by forces or through its transform, advances time, then reads pose and velocity back.
 * Expectations that depend on an exact number of steps use run_steps, while run_frames and
 * run_seconds advance by frames, which are shorter than a step, so a frame may take none. Setters
 * can be read back at once, but forces and moved transforms count only from the next step. The
 * later tests share LimbScene, which pairs a kinematic child body with the capsule it overlaps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics_scene.h"

using namespace engine;

TEST(Rigidbody, CapsuleDroppedOnABoxRestsWithItsCentreOneAboveTheSurface) {
  // Whichever component comes first, the capsule belongs to the body.
  for (const bool body_first : {false, true}) {
    TestWorld w;
    make_ground(w);
    GameObject& go = w.make("Capsule", nullptr, {0, 3, 0});
    if (body_first) go.add_component<Rigidbody>();
    auto& capsule = go.add_component<CapsuleCollider>();
    capsule.set_radius(0.5f);
    capsule.set_height(2);
    if (!body_first) go.add_component<Rigidbody>();
    // A capsule balanced on its round end could tip over; with rotation frozen its centre must
    // settle at half its height, 2 / 2 = 1.
    go.get_component<Rigidbody>()->set_constraints(RigidbodyConstraints::FREEZE_ROTATION);
    w.run_seconds(3);
    EXPECT_NEAR(go.transform().position().y, 1.0f, 0.005f) << "body first: " << body_first;
    EXPECT_NEAR(go.get_component<Rigidbody>()->velocity().y, 0.0f, 0.01f);
  }
}

// The sum over 50 steps is 9.81 · 0.0004 · 1275 ≈ 5.003, so the ball ends near y 94.997. The
// continuous formula ½·g·t² gives 4.905, far outside the tolerance, so this pins the integration
// order as well as gravity.
TEST(Rigidbody, FallsUnderGravityAndWritesItsPoseBack) {
  TestWorld w;
  Rigidbody& rb = make_ball(w, "Ball", {0, 100, 0});
  run_steps(w, 50);  // one second of free fall
  EXPECT_NEAR(rb.velocity().y, -9.81f, 1e-3f);
  // Semi-implicit integration: each step adds g·dt to the velocity, then moves by it.
  EXPECT_NEAR(rb.transform().position().y, 100 - 9.81f * 0.02f * 0.02f * (50 * 51 / 2.0f), 1e-3f);
  EXPECT_EQ(rb.position(), rb.transform().position());
}

TEST(Rigidbody, GravityIsASettingAndCanBeTurnedOffPerBody) {
  TestWorld w;
  physics(w).set_gravity({0, 0, -2});
  Rigidbody& pulled = make_ball(w, "Pulled", {0, 0, 0});
  // Ten units apart, the two balls cannot touch, so any motion of this one would have to come from
  // gravity.
  Rigidbody& floating = make_ball(w, "Floating", {10, 0, 0});
  floating.set_use_gravity(false);
  run_steps(w, 50);
  expect_vec(pulled.velocity(), {0, 0, -2}, 1e-4f);
  expect_vec(floating.velocity(), {0, 0, 0});
  expect_vec(floating.position(), {10, 0, 0});
  EXPECT_EQ(physics(w).gravity(), Vec3(0, 0, -2));
}

// The expected speeds are 0.1, 0.2, 5 and 10, all different, so a mode handled as another one
// fails.
TEST(Rigidbody, ForceModesDifferInHowMassAndTimeCount) {
  // Mass 2, one step of 0.02 s, each push of 10 along x.
  struct Case {
    ForceMode mode;
    float expected_speed;
  } cases[] = {
      {ForceMode::FORCE, 10 / 2.0f * 0.02f},  // F / m · dt
      {ForceMode::ACCELERATION, 10 * 0.02f},  // a · dt: mass ignored
      {ForceMode::IMPULSE, 10 / 2.0f},        // J / m
      {ForceMode::VELOCITY_CHANGE, 10},       // Δv: mass ignored
  };
  for (const Case& c : cases) {
    TestWorld w;
    Rigidbody& rb = make_ball(w, "Ball", {0, 0, 0});
    rb.set_use_gravity(false);
    rb.set_mass(2);
    w.run_frames(1);  // in the world, at rest
    rb.add_force({10, 0, 0}, c.mode);
    EXPECT_EQ(rb.velocity(), Vec3(0)) << "forces wait for the step";
    run_steps(w, 1);
    EXPECT_NEAR(rb.velocity().x, c.expected_speed, 1e-5f) << static_cast<int>(c.mode);
    // A second step without a new push must leave the speed unchanged; a force kept after its step
    // would double it.
    run_steps(w, 1);
    EXPECT_NEAR(rb.velocity().x, c.expected_speed, 1e-5f) << "applied once";
  }
}

// With mass 2 the inertia is 0.2, which gives spins of 0.02, 0.004, 1 and 0.2. They are distinct
// and stay well below the default cap on angular speed of 7, which would otherwise hide a wrong
// result.
TEST(Rigidbody, TorqueModesDifferInHowInertiaCounts) {
  // A unit ball: inertia 2/5 · m · r² = 0.1 · m about every axis.
  struct Case {
    ForceMode mode;
    float expected_spin;
  } cases[] = {
      {ForceMode::FORCE, 0.2f / (0.1f * 2) * 0.02f},
      {ForceMode::ACCELERATION, 0.2f * 0.02f},
      {ForceMode::IMPULSE, 0.2f / (0.1f * 2)},
      {ForceMode::VELOCITY_CHANGE, 0.2f},
  };
  for (const Case& c : cases) {
    TestWorld w;
    Rigidbody& rb = make_ball(w, "Ball", {0, 0, 0});
    rb.set_use_gravity(false);
    // Angular drag would divide the spin within the very step that is measured.
    rb.set_angular_drag(0);
    rb.set_mass(2);
    w.run_frames(1);
    rb.add_torque({0, 0.2f, 0}, c.mode);
    run_steps(w, 1);
    EXPECT_NEAR(rb.angular_velocity().y, c.expected_spin, 1e-4f) << static_cast<int>(c.mode);
  }
}

// Each step divides by 1 + drag · 0.02, separately for linear and angular motion. A drag of 1
// leaves 10 / 1.02^50 ≈ 3.72 after 50 steps, and an angular drag of 2 leaves 5 / 1.04^50 ≈ 0.70.
// The starting spin of 5 is below the default cap, so drag alone changes it.
TEST(Rigidbody, DragDividesTheVelocityEveryStep) {
  struct Case {
    float drag, angular_drag;
  } cases[] = {{0, 0}, {1, 0}, {0, 2}, {5, 5}};
  for (const Case& c : cases) {
    TestWorld w;
    Rigidbody& rb = make_ball(w, "Ball", {0, 0, 0});
    rb.set_use_gravity(false);
    rb.set_drag(c.drag);
    rb.set_angular_drag(c.angular_drag);
    rb.set_velocity({10, 0, 0});
    rb.set_angular_velocity({0, 5, 0});
    run_steps(w, 50);
    EXPECT_NEAR(rb.velocity().x, 10 / std::pow(1 + c.drag * 0.02f, 50.0f), 1e-3f) << c.drag;
    EXPECT_NEAR(rb.angular_velocity().y, 5 / std::pow(1 + c.angular_drag * 0.02f, 50.0f), 1e-3f)
        << c.angular_drag;
  }
}

TEST(Rigidbody, AngularSpeedIsCappedByTheBodysMaximum) {
  struct Case {
    float max;  // < 0: leave the default
    float expected;
  } cases[] = {{-1, 7}, {14, 14}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    TestWorld w;
    Rigidbody& rb = make_ball(w, "Spinner", {0, 0, 0});
    rb.set_use_gravity(false);
    rb.set_angular_drag(0);
    if (c.max >= 0) rb.set_max_angular_velocity(c.max);
    w.run_frames(1);
    // The request of 100 exceeds the maximum in each case. At the default of 7 one step turns the
    // body 0.14 rad, about 8 degrees, where the uncapped spin would turn it 2 rad, about 115
    // degrees.
    rb.add_torque({0, 100, 0}, ForceMode::VELOCITY_CHANGE);
    run_steps(w, 1);
    EXPECT_NEAR(length(rb.angular_velocity()), c.expected, 1e-3f);
    // The body turned at the capped speed, not the requested one.
    EXPECT_NEAR(angle(rb.rotation(), identity()), c.expected * 0.02f * kRad2Deg, 0.05f);
    // The setter has to apply the cap itself, since no step runs before the value is read.
    rb.set_angular_velocity({300, 0, 0});
    EXPECT_NEAR(length(rb.angular_velocity()), c.expected, 1e-3f);
  }
}

// The unconstrained case is the control: it shows that these pushes really do tip a capsule,
// without which the frozen case would prove little.
TEST(Rigidbody, FrozenRotationStaysUprightUnderOffCentrePushes) {
  struct Case {
    RigidbodyConstraints constraints;
    bool stays_upright;
  } cases[] = {{RigidbodyConstraints::FREEZE_ROTATION, true}, {RigidbodyConstraints::NONE, false}};
  for (const Case& c : cases) {
    TestWorld w;
    make_ground(w);
    Rigidbody& rb = make_capsule_body(w, "Character", {0, 1, 0});
    rb.set_constraints(c.constraints);
    w.run_seconds(0.5f);
    // Shoves at the head, and a box swept through the upper half of the body.
    for (int i = 0; i < 5; ++i) {
      // The capsule reaches 1 above its centre, so a push at 0.9 has nearly the longest lever arm
      // available.
      rb.add_force_at_position({3, 0, 1}, rb.position() + Vec3(0, 0.9f, 0), ForceMode::IMPULSE);
      run_steps(w, 5);
    }
    // The box starts 2 behind the capsule's axis and covers heights 0.65 to 0.95 above its centre.
    // Forty moves of 0.1 carry it 4 units, through where the body stood.
    GameObject& sweeper = make_box(w, "Sweeper", rb.position() + Vec3(-2, 0.8f, 0), {1, 0.3f, 1});
    for (int i = 0; i < 40; ++i) {
      sweeper.transform().translate({0.1f, 0, 0}, Space::WORLD);
      w.run_frames(1);
    }
    EXPECT_GT(rb.position().x, 1.0f) << "it was pushed";
    if (c.stays_upright) {
      expect_vec(rb.up(), dir::up, 1e-4f);
      expect_vec(rb.angular_velocity(), {0, 0, 0});
    } else {
      EXPECT_LT(dot(rb.up(), dir::up), 0.99f) << "a free body tips over";
    }
  }
}

TEST(Rigidbody, FrozenPositionAxesDoNotMove) {
  TestWorld w;
  Rigidbody& rb = make_ball(w, "Rail", {0, 0, 0});
  rb.set_use_gravity(false);
  rb.set_constraints(RigidbodyConstraints::FREEZE_POSITION_X |
                     RigidbodyConstraints::FREEZE_POSITION_Y);
  rb.set_velocity({5, 5, 5});
  // The frozen components are dropped as the velocity is set, before any step.
  expect_vec(rb.velocity(), {0, 0, 5});
  run_steps(w, 10);
  // The second push goes through the force path, which must respect the frozen axes too. It has no
  // z part, so z keeps its speed of 5 for all 20 steps and ends at 2.
  rb.add_force({100, 100, 0}, ForceMode::VELOCITY_CHANGE);
  run_steps(w, 10);
  EXPECT_FLOAT_EQ(rb.position().x, 0);
  EXPECT_FLOAT_EQ(rb.position().y, 0);
  EXPECT_NEAR(rb.position().z, 5 * 0.02f * 20, 1e-4f);
}

TEST(Rigidbody, VelocitySetBeforeTheFirstStepIsKept) {
  // What a cannon does right after instantiating its ball.
  TestWorld w;
  w.run_frames(1);
  Rigidbody& rb = make_ball(w, "Ball", {0, 0, 0});
  rb.set_use_gravity(false);
  rb.set_velocity({0, 0, 12});
  EXPECT_EQ(rb.velocity(), Vec3(0, 0, 12));
  run_steps(w, 5);
  EXPECT_NEAR(rb.position().z, 12 * 0.1f, 1e-4f);
}

TEST(Rigidbody, MovingTheTransformTeleportsTheBody) {
  TestWorld w;
  make_ground(w);
  Rigidbody& rb = make_capsule_body(w, "Character", {0, 1, 0});
  rb.set_constraints(RigidbodyConstraints::FREEZE_ROTATION);
  w.run_seconds(0.5f);
  rb.set_position({5, 4, 5});
  EXPECT_EQ(rb.position(), Vec3(5, 4, 5));
  // One step of falling from rest is only 9.81 · 0.0004 ≈ 0.004, hence the narrow window between
  // 3.9 and 4.
  run_steps(w, 1);
  EXPECT_NEAR(rb.position().x, 5, 1e-4f);
  EXPECT_LT(rb.position().y, 4.0f) << "and it falls from there";
  EXPECT_GT(rb.position().y, 3.9f);
  w.run_seconds(2);
  expect_vec(rb.position(), {5, 1, 5}, 0.01f);
  // Turning through the rigid body turns the object.
  rb.set_rotation(euler(0, 90, 0));
  run_steps(w, 1);
  expect_vec(rb.forward(), dir::right, 1e-3f);
}

TEST(Rigidbody, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
  TestWorld w;
  make_ground(w);
  Rigidbody& character = make_capsule_body(w, "Character", {0, 1, 0});
  character.set_constraints(RigidbodyConstraints::FREEZE_ROTATION);
  GameObject& pusher = make_box(w, "Pusher", {-3, 1, 0}, {1, 2, 3});
  Rigidbody& kin = pusher.add_component<Rigidbody>();
  kin.set_is_kinematic(true);
  w.run_seconds(0.5f);
  EXPECT_NEAR(pusher.transform().position().y, 1, 1e-6f) << "gravity leaves a kinematic body alone";
  // Sixty moves of 0.05 bring the pusher from x -3 to 0. Its front face is then at 0.5, and the
  // capsule's radius of 0.5 puts the character near x 1; the bound of 0.9 leaves room for contact
  // softness.
  for (int i = 0; i < 60; ++i) {
    pusher.transform().translate({0.05f, 0, 0}, Space::WORLD);
    w.run_frames(1);
  }
  EXPECT_NEAR(pusher.transform().position().x, 0, 1e-4f);
  EXPECT_GT(character.position().x, 0.9f);
}

TEST(Rigidbody, SwitchingKinematicStopsAndRestartsSimulation) {
  TestWorld w;
  Rigidbody& rb = make_ball(w, "Ball", {0, 10, 0});
  run_steps(w, 20);
  rb.set_is_kinematic(true);
  // The height is read after this step, once the switch to kinematic has taken effect.
  run_steps(w, 1);
  const float held = rb.position().y;
  run_steps(w, 20);
  EXPECT_FLOAT_EQ(rb.position().y, held);
  rb.set_is_kinematic(false);
  run_steps(w, 1);
  // After 20 steps of falling the speed was about 3.9. Only one step of gravity, 0.196, may show
  // here, so the old velocity must not come back with the switch.
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f) << "dynamic again, from rest";
}

TEST(Rigidbody, VelocitySurvivesDeactivation) {
  TestWorld w;
  Rigidbody& rb = make_ball(w, "Ball", {0, 0, 0});
  rb.set_use_gravity(false);
  rb.set_velocity({1, 2, 3});
  run_steps(w, 2);
  rb.game_object().set_active(false);
  const Vec3 held = rb.position();
  run_steps(w, 5);
  EXPECT_EQ(rb.position(), held);
  EXPECT_EQ(rb.velocity(), Vec3(1, 2, 3));
  rb.game_object().set_active(true);
  run_steps(w, 1);
  // One step after reactivation the body has moved by exactly one step of the kept velocity, with
  // nothing made up for the time it was inactive.
  expect_vec(rb.position(), held + Vec3(1, 2, 3) * 0.02f);
}

// The body has no collider of its own, so its shape comes from the two children. Their boxes are
// 0.5 high, which puts the resting centre at 0.25, and they sit evenly about x 0, which keeps the
// centre of mass on the body's origin.
TEST(Rigidbody, CompoundBodyRestsLevelOnItsChildColliders) {
  TestWorld w;
  make_ground(w);
  GameObject& body = w.make("Cart", nullptr, {0, 2, 0});
  Rigidbody& rb = body.add_component<Rigidbody>();
  for (float x : {-1.0f, 1.0f}) {
    GameObject& wheel = w.make("Wheel", &body, {x, 0, 0});
    wheel.add_component<BoxCollider>().set_size({0.5f, 0.5f, 0.5f});
  }
  w.run_seconds(3);
  EXPECT_NEAR(body.transform().position().y, 0.25f, 0.01f);
  expect_vec(rb.up(), dir::up, 1e-3f);
  expect_vec(rb.world_center_of_mass(), body.transform().position(), 1e-4f);
}

TEST(Rigidbody, SameStepsGiveTheSameResult) {
  auto run = [] {
    TestWorld w;
    make_ground(w);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 8; ++i) {
      // Centres 2.2 apart leave gaps of 0.2 between capsules of height 2, and the sideways offsets
      // make the stack collapse, so the result depends on many contacts.
      bodies.push_back(
          &make_capsule_body(w, "C" + std::to_string(i), {0.3f * i, 1.5f + 2.2f * i, 0.1f * i}));
      bodies.back()->add_torque({1, 2, 3}, ForceMode::VELOCITY_CHANGE);
    }
    w.run_seconds(3);
    std::vector<float> out;
    for (Rigidbody* b : bodies) {
      const Vec3 p = b->position();
      const Quat q = b->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
  };
  // The floats are compared without tolerance: even a different order of solving contacts could
  // show here.
  EXPECT_EQ(run(), run());
}

TEST(Rigidbody, DisablingTheBodyLeavesItsCollidersStatic) {
  TestWorld w;
  Rigidbody& rb = make_capsule_body(w, "Statue", {0, 5, 0});
  run_steps(w, 10);
  rb.set_enabled(false);
  const Vec3 held = rb.position();
  run_steps(w, 20);
  EXPECT_EQ(rb.transform().position(), held);
  EXPECT_EQ(rb.game_object().get_component<CapsuleCollider>()->attached_rigidbody(), nullptr);
  const auto hit = physics(w).raycast(held + Vec3(0, 5, 0), {0, -1, 0}, 10);
  ASSERT_TRUE(hit) << "still there, as a static collider";
  // The ray starts 5 above the centre and the capsule's top is 1 above it, which leaves 4.
  EXPECT_NEAR(hit->distance, 4, 1e-3f);
  rb.set_enabled(true);
  run_steps(w, 1);
  EXPECT_LT(rb.position().y, held.y) << "falling again";
}

namespace {
/// A body like a character's idle ragdoll limb: a kinematic child body with an optional sphere,
/// on a still dynamic capsule it overlaps.
struct LimbScene {
  // Members are initialised from top to bottom and the initialisers below use the ones above, so
  // this order must stay.
  TestWorld w;
  Rigidbody& character = make_capsule_body(w, "Character", {0, 1, 0});
  // The offset is local to the character. The sphere of radius 0.18 reaches in to x 0.37 while the
  // capsule's side is at 0.5, so the two overlap by about 0.13.
  GameObject& limb = w.make("Limb", &character.game_object(), {0.55f, 0.1f, 0});
  Rigidbody& limb_body = limb.add_component<Rigidbody>();
  SphereCollider& sphere = limb.add_component<SphereCollider>();

  explicit LimbScene(bool collider_on) {
    character.set_use_gravity(false);
    limb_body.set_is_kinematic(true);
    sphere.set_radius(0.18f);
    sphere.set_enabled(collider_on);
  }
  int pairs() { return physics(w).pair_count(); }
};
}  // namespace

TEST(Rigidbody, KinematicBodyWithoutCollidersMovesLikeOneWithThem) {
  // Its velocity comes from its moves all the same, whether Bullet holds it or not. (The capsule
  // is kinematic here so that the sphere does not push it, and with it the limb.)
  LimbScene off(false), on(true);
  off.character.set_is_kinematic(true);
  on.character.set_is_kinematic(true);
  // This step records the starting pose, against which the next step's move is measured.
  run_steps(off.w, 1);
  run_steps(on.w, 1);
  for (LimbScene* s : {&off, &on}) {
    s->limb.transform().translate({0.1f, 0, 0}, Space::WORLD);
    s->limb.transform().rotate({0, 9, 0}, Space::WORLD);
    run_steps(s->w, 1);
  }
  expect_vec(off.limb_body.velocity(), {5, 0, 0}, 1e-3f);
  expect_vec(off.limb_body.velocity(), on.limb_body.velocity(), 1e-6f);
  expect_vec(off.limb_body.angular_velocity(), on.limb_body.angular_velocity(), 1e-6f);
  // Nine degrees in 0.02 s is about 7.85 rad/s, above the default cap of 7, so a kinematic body's
  // spin is not limited by it.
  EXPECT_GT(off.limb_body.angular_velocity().y, 7.0f);
  run_steps(off.w, 1);
  expect_vec(off.limb_body.velocity(), {0, 0, 0}, 1e-6f);  // still: at rest
}

TEST(Rigidbody, KinematicBodyWithoutCollidersReportsTheVelocityOfEachStepsMove) {
  // Bullet works the velocity of a kinematic body it holds out every step; one it does not hold
  // (an idle limb) keeps only what its pose is made of and works it out when asked. The two
  // must agree to the bit, however the limb was moved (through its parent, its own pose or both,
  // between frames that take no step), and whether it was asked every step or only now and then.
  struct Case {
    const char* name;
    std::function<void(LimbScene&, int)> move;  // before frame `i`
    int ask_every;                              // steps between asks
  };
  const Case cases[] = {
      {"still", [](LimbScene&, int) {}, 1},
      {"carried by its parent",
       [](LimbScene& s, int i) {
         s.character.transform().translate({0.01f * (i % 7), 0, 0.02f}, Space::WORLD);
         s.character.transform().rotate({0, 3.0f, 0}, Space::WORLD);
       },
       1},
      {"carried, asked now and then",
       [](LimbScene& s, int i) {
         s.character.transform().set_position({0.1f * i, 1, std::sin(0.3f * i)});
       },
       3},
      {"moved on its own",
       [](LimbScene& s, int i) {
         // The differing periods produce frames that change only the position, only the rotation,
         // both (i = 9) or neither (i = 2).
         if (i % 3 == 0) s.limb.transform().set_local_position({0.55f, 0.1f + 0.01f * i, 0});
         if (i % 4 == 1) s.limb.transform().set_local_rotation(euler(0, 0, 5.0f * i));
       },
       1},
      {"both, a grown parent, seldom asked",
       [](LimbScene& s, int i) {
         // Growing the parent moves the limb in the world, because its local offset is scaled,
         // although its own local pose is untouched.
         s.character.transform().set_local_scale(Vec3(1 + 0.05f * (i % 5)));
         s.character.transform().rotate({2.0f, 0, 1.0f}, Space::SELF);
         s.limb.transform().translate({0, 0.003f, 0}, Space::SELF);
       },
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LimbScene off(false), on(true);
    off.character.set_is_kinematic(true);
    on.character.set_is_kinematic(true);
    int asked = 0;
    for (int i = 0; i < 24; ++i) {  // 24 frames: 20 steps, some frames without one
      for (LimbScene* s : {&off, &on}) {
        c.move(*s, i);
        s->w.run_frames(1);
      }
      // Velocities can be compared only if both worlds have taken the same number of steps.
      ASSERT_EQ(physics(off.w).step_count(), physics(on.w).step_count());
      if (physics(off.w).step_count() % c.ask_every != 0) continue;
      ++asked;
      EXPECT_EQ(off.limb_body.velocity(), on.limb_body.velocity()) << "frame " << i;
      EXPECT_EQ(off.limb_body.angular_velocity(), on.limb_body.angular_velocity()) << "frame " << i;
    }
    // Guards against a case that passes because the skip above left almost nothing compared.
    EXPECT_GT(asked, 4);
  }
  // A move between steps shows in the next step's velocity, not before.
  LimbScene s(false);
  s.character.set_is_kinematic(true);
  run_steps(s.w, 1);
  s.character.transform().translate({0.2f, 0, 0}, Space::WORLD);
  run_steps(s.w, 1);
  s.character.transform().translate({0.4f, 0, 0}, Space::WORLD);
  // The pending move of 0.4 must not leak in: the answer still comes from the last step's 0.2 /
  // 0.02 = 10, even though it is worked out only now.
  expect_vec(s.limb_body.velocity(), {10, 0, 0}, 1e-3f);
  run_steps(s.w, 1);
  expect_vec(s.limb_body.velocity(), {20, 0, 0}, 1e-3f);
}

TEST(Rigidbody, KinematicBodyWithoutCollidersMeetsNothingUntilItGetsOne) {
  LimbScene s(false);
  run_steps(s.w, 2);
  EXPECT_EQ(s.pairs(), 0) << "no pair with the capsule it sits in";
  s.sphere.set_enabled(true);
  run_steps(s.w, 1);
  EXPECT_EQ(s.pairs(), 1) << "a sphere now: it meets the capsule";
  // At x 0.55 the ray passes outside the capsule, whose radius is 0.5, so only the sphere can be
  // hit.
  const auto hit = physics(s.w).raycast({0.55f, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &s.sphere);
  s.sphere.set_enabled(false);
  run_steps(s.w, 1);
  EXPECT_EQ(s.pairs(), 0);
  // LimbScene turns gravity off for the character only, so the limb is pulled as soon as it is
  // dynamic.
  s.limb_body.set_is_kinematic(false);  // simulated, even without a shape: it falls
  run_steps(s.w, 1);
  EXPECT_LT(s.limb_body.velocity().y, 0.0f);
}
