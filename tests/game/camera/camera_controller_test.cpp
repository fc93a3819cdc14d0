/*
 * Drives the camera controller frame by frame and checks where it puts its pivot and the camera
 * child. The pivot follows and turns, while the child's local position is the viewing offset and
 * eases separately. set_target records the pivot's old position and sets the progress value flerp
 * to 0, or to 2 when snapping. Each tick then follows in one of three ways: rigidly when
 * follow_speed is zero or less, otherwise by smoothing when slerp is set, or by a timed linear
 * flight when it is not. Without a target, ticks change nothing, though snapped offsets and
 * rotations still apply at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene.h"
#include "game/camera/camera_controller.h"
#include "game/camera/reset_camera.h"
#include "test_world.h"

using namespace engine;
using game::CameraController;
using game::ResetCamera;

namespace {

// For computed positions, where float rounding may differ. Tests use EXPECT_EQ instead where the
// controller has to land exactly on a value.
void expect_vec(Vec3 actual, Vec3 expected, float eps = 1e-4f, const std::string& what = "") {
  EXPECT_TRUE(approx(actual, expected, eps))
      << to_string(actual) << " vs " << to_string(expected) << " " << what;
}

/// A rig as the game scene builds it: the pivot with the controller and its camera child at a
/// viewing offset, pitched down a little, plus a target to follow.
struct Rig {
  // Members are initialised in declaration order, so the world must stay first and the pivot
  // before the camera and the controller that use it.
  TestWorld w;
  GameObject& pivot = w.make("CameraRig");
  GameObject& camera = w.make("Camera", &pivot, {0, 6, -12});
  CameraController& rig = pivot.add_component<CameraController>();
  GameObject& target = w.make("Target", nullptr, {10, 0, 0});

  explicit Rig(bool dynamic_zoom = false) {
    camera.transform().set_local_rotation(euler(15, 0, 0));
    rig.tr_camera = camera.transform();
    rig.dynamic_zoom = dynamic_zoom;
    // Comes last: the controller takes its starting offset from the camera link and dynamic_zoom
    // during the load, so both have to be set by then.
    w.scene.load();
  }
  Vec3 pivot_pos() const { return pivot.transform().position(); }
  Vec3 offset() const { return camera.transform().local_position(); }
  /// One frame of exactly `dt` seconds.
  void tick(float dt) { w.scene.tick(dt); }
};

/// Moves its object by `step` every frame tick (as the character's own tick does).
class Mover : public Behaviour {
 public:
  Vec3 step{0};
  void update() override { transform().set_position(transform().position() + step); }
};

}  // namespace

// Only z is replaced, by -(height / width) × zoom_factor; x and y keep the values placed in the
// scene. For 3 × 7 pixels that is -23.33, where integer division would give -20.
TEST(CameraControllerCreation, ZoomBacksTheCameraOffByTheScreenRatio) {
  struct Case {
    int width, height;
    float zoom_factor;
    float z;
  } cases[] = {
      {1080, 1920, 10, -1920.0f / 1080.0f * 10},  // 16:9 portrait: about -17.78
      {1080, 2340, 10, -2340.0f / 1080.0f * 10},  // taller phone: further back
      {1000, 1000, 10, -10},                      // square
      {1920, 1080, 10, -1080.0f / 1920.0f * 10},  // landscape window: closer
      {1080, 1920, 4, -1920.0f / 1080.0f * 4},    // another factor
      {3, 7, 10, -7.0f / 3.0f * 10},              // integer pixels divide as floats
  };
  for (const Case& c : cases) {
    TestWorld w;
    // The screen size has to be known before load(), which is when the offset is worked out.
    w.scene.service<Screen>().set_size(c.width, c.height);
    GameObject& pivot = w.make("CameraRig");
    GameObject& camera = w.make("Camera", &pivot, {1, 6, -3});
    camera.transform().set_local_rotation(euler(20, 0, 0));
    auto& rig = pivot.add_component<CameraController>();
    rig.tr_camera = camera.transform();
    rig.zoom_factor = c.zoom_factor;
    w.scene.load();

    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
    const Vec3 expected{1, 6, c.z};
    expect_vec(camera.transform().local_position(), expected, 1e-4f, what);
    // The default and the target offset both start at the computed one, so nothing eases until
    // someone sets another target.
    EXPECT_EQ(rig.camera_default_pos, camera.transform().local_position()) << what;
    EXPECT_EQ(rig.camera_target_pos, camera.transform().local_position()) << what;
    EXPECT_TRUE(approx(rig.camera_target_rot, euler(20, 0, 0))) << what;
    EXPECT_TRUE(w.logged("Camera local position " + to_string(camera.transform().local_position())))
        << what;
  }
}

TEST(CameraControllerCreation, DefaultPortraitScreenGivesAbout17Point78) {
  Rig r(true);
  EXPECT_NEAR(r.offset().z, -17.78f, 0.01f);
  EXPECT_TRUE(r.w.logged("Camera local position (0.00, 6.00, -17.78)"));
}

TEST(CameraControllerCreation, WithoutDynamicZoomTheEditorOffsetIsKept) {
  Rig r(false);
  expect_vec(r.offset(), {0, 6, -12});
  EXPECT_EQ(r.rig.camera_default_pos, (Vec3{0, 6, -12}));
  EXPECT_EQ(r.rig.camera_target_pos, (Vec3{0, 6, -12}));
  EXPECT_TRUE(r.w.logged("Camera local position (0.00, 6.00, -12.00)"));
  EXPECT_EQ(r.rig.get_target(), nullptr);
}

// An offset and a rotation are left pending and follow_speed asks for rigid following, yet all of
// it waits until there is a target.
TEST(CameraControllerNoTarget, NothingMovesOrTurns) {
  Rig r;
  r.rig.camera_target_pos = {0, 1, -40};
  r.rig.set_camera_rot_target({40, 0, 0}, false);
  r.rig.follow_speed = 0;
  r.w.run_frames(30);
  expect_vec(r.pivot_pos(), {0, 0, 0});
  expect_vec(r.offset(), {0, 6, -12});
  EXPECT_TRUE(approx(r.pivot.transform().rotation(), identity()));
  r.rig.snap_to_target();
  expect_vec(r.pivot_pos(), {0, 0, 0}, 1e-4f, "snapping without a target does nothing");
}

TEST(CameraControllerNoTarget, ADestroyedTargetLeavesTheRigWhereItIs) {
  Rig r;
  r.rig.follow_speed = 0;
  r.rig.set_target(r.target.transform(), false);
  r.tick(1.0f / 60);
  expect_vec(r.pivot_pos(), {10, 0, 0});
  r.rig.camera_target_pos = {0, 1, -40};
  r.w.scene.destroy(r.target);
  r.w.run_frames(1);  // the target goes at the end of this frame
  EXPECT_EQ(r.rig.get_target(), nullptr);
  // Read only after that frame: the target still existed during it, so the offset may already have
  // eased a little towards (0, 1, -40).
  const Vec3 offset = r.offset();
  r.w.run_frames(10);
  expect_vec(r.pivot_pos(), {10, 0, 0});
  EXPECT_EQ(r.offset(), offset) << "the offset no longer eases either";
}

TEST(CameraControllerFollow, RigidFollowIgnoresModeAndProgress) {
  struct Case {
    float follow_speed;
    bool slerp;
    bool snap;
  } cases[] = {
      {0, true, false}, {0, false, false}, {0, false, true}, {-1, false, false}, {-3, true, true}};
  // Every speed here is zero or negative, which makes the follow rigid whatever slerp says and
  // whether or not the target was snapped.
  for (const Case& c : cases) {
    Rig r;
    r.rig.follow_speed = c.follow_speed;
    r.rig.slerp = c.slerp;
    r.rig.set_target(r.target.transform(), c.snap);
    auto& mover = r.target.add_component<Mover>();
    mover.step = {0.5f, 0, 0.25f};
    for (int i = 0; i < 20; ++i) {
      r.tick(1.0f / 60);
      EXPECT_EQ(r.pivot_pos(), r.target.transform().position())
          << "tick " << i << " speed " << c.follow_speed << " slerp " << c.slerp;
      EXPECT_EQ(r.rig.get_target_pos(), r.pivot_pos());
    }
    // Rigid ticks leave the progress as set_target wrote it: 2 after a snap, 0 otherwise.
    EXPECT_EQ(r.rig.get_flerp(), c.snap ? 2.0f : 0.0f) << "only the linear mode advances it";
  }
}

TEST(CameraControllerFollow, RunsAfterTheTargetsOwnFrameTick) {
  // The mover is made after the rig, so a rig that moved in the frame tick would lag one frame.
  Rig r;
  r.rig.follow_speed = 0;
  r.rig.set_target(r.target.transform(), true);
  GameObject& late = r.w.make("LateTarget", nullptr, {0, 0, 5});
  auto& mover = late.add_component<Mover>();
  mover.step = {0, 1, 0};
  r.rig.set_target(late.transform(), true);
  r.w.run_frames(3);
  // Three steps of 1 from y = 0. A controller that ran before the mover would still be at y = 2.
  EXPECT_EQ(r.pivot_pos(), (Vec3{0, 3, 5}));
}

TEST(CameraControllerFollow, SmoothingClosesAFractionOfTheDistanceEachTick) {
  Rig r;
  r.rig.slerp = true;
  r.rig.follow_speed = 6;
  r.rig.set_target(r.target.transform(), false);
  Vec3 expected{0};
  for (int i = 0; i < 5; ++i) {
    r.tick(0.05f);
    // Each tick covers dt × follow_speed = 0.05 × 6 = 0.3 of what remains, so x runs 3, 5.1, 6.57,
    // 7.599, 8.3193 and does not reach 10 by itself.
    expected = expected + (Vec3{10, 0, 0} - expected) * (0.05f * 6);
    expect_vec(r.pivot_pos(), expected);
  }
  EXPECT_LT(r.pivot_pos().x, 10);
  r.tick(0.2f);  // 0.2 × 6 ≥ 1: the whole distance in this frame
  EXPECT_EQ(r.pivot_pos(), (Vec3{10, 0, 0}));
  EXPECT_EQ(r.rig.get_flerp(), 0.0f);
}

TEST(CameraControllerFollow, TimedLinearFlightFromTheOldPositionThenRigid) {
  Rig r;
  // A start off the origin shows that the flight begins at the recorded position: z falls from 2
  // to 0 while x rises from 0 to 10.
  r.pivot.transform().set_position({0, 0, 2});
  r.rig.slerp = false;
  r.rig.follow_speed = 1;
  r.rig.set_target(r.target.transform(), false);
  EXPECT_EQ(r.rig.get_original_pos(), (Vec3{0, 0, 2}));
  EXPECT_EQ(r.rig.get_flerp(), 0.0f);
  // Frames of 0.25 s: flerp runs 0, 0.25, 0.5, 0.75, 1 exactly.
  const float xs[] = {0, 2.5f, 5, 7.5f};
  // A tick places the pivot with flerp as it stands and only then adds dt × follow_speed, so the
  // first frame stays at the start and the fourth, at 0.75, gives x = 7.5 and z = 0.5.
  for (float x : xs) {
    r.tick(0.25f);
    expect_vec(r.pivot_pos(), {x, 0, 2 - x / 5});
  }
  EXPECT_EQ(r.rig.get_flerp(), 1.0f);
  r.tick(0.25f);  // flerp exactly 1 still interpolates: onto the target
  EXPECT_EQ(r.pivot_pos(), (Vec3{10, 0, 0}));
  EXPECT_EQ(r.rig.get_flerp(), 1.25f) << "and grows once more";
  // With flerp above 1 the flight is over, so a jump of the target is followed in full within one
  // tick.
  r.target.transform().set_position({20, 3, 0});
  r.tick(0.25f);
  EXPECT_EQ(r.pivot_pos(), (Vec3{20, 3, 0})) << "then rigid";
  EXPECT_EQ(r.rig.get_flerp(), 1.25f);
}

TEST(CameraControllerFollow, TimedLinearFlightEndsOnATargetThatMoves) {
  Rig r;
  r.rig.slerp = false;
  r.rig.follow_speed = 0.5f;  // 2 s
  r.rig.set_target(r.target.transform(), false);
  r.tick(0.25f);
  r.target.transform().set_position({10, 0, 10});
  r.tick(0.25f);  // flerp 0.125 towards where the target is now
  // Only the end of the line moves with the target; its start stays at the origin. The first tick
  // used flerp 0 and added 0.25 × 0.5, so this one gives (1.25, 0, 1.25).
  expect_vec(r.pivot_pos(), Vec3{10, 0, 10} * 0.125f);
  // flerp is 0.25 by now and needs another 1.5 s to reach 1, so 2 s finish the flight.
  r.w.run_seconds(2);
  EXPECT_EQ(r.pivot_pos(), (Vec3{10, 0, 10}));
}

TEST(CameraControllerFollow, SnappedTargetMakesTheLinearModeRigidAtOnce) {
  Rig r;
  r.pivot.transform().set_position({0, 0, -4});
  r.rig.slerp = false;
  r.rig.follow_speed = 0.3f;
  r.rig.set_target(r.target.transform(), true);
  EXPECT_EQ(r.pivot_pos(), (Vec3{10, 0, 0})) << "snapped in the call";
  EXPECT_EQ(r.rig.get_original_pos(), (Vec3{0, 0, -4})) << "recorded before the snap";
  // Any value above 1 counts as a finished flight, which is why the next tick is rigid although
  // follow_speed is positive and slerp is off.
  EXPECT_EQ(r.rig.get_flerp(), 2.0f);
  r.target.transform().set_position({11, 0, 0});
  r.tick(1.0f / 60);
  EXPECT_EQ(r.pivot_pos(), (Vec3{11, 0, 0}));
}

TEST(CameraControllerFollow, SnapAfterAnUnsnappedTargetHoldsOnlyOutsideTheLinearMode) {
  enum Mode { LINEAR, SMOOTHING, RIGID };
  for (Mode mode : {LINEAR, SMOOTHING, RIGID}) {
    Rig r;
    r.pivot.transform().set_position({0, 0, -4});
    // RIGID keeps slerp on but has speed 0, which takes precedence.
    r.rig.slerp = mode != LINEAR;
    r.rig.follow_speed = mode == RIGID ? 0 : 0.3f;
    r.rig.set_target(r.target.transform(), false);
    // Moves the pivot only; flerp and the recorded old position stay as set_target left them. The
    // linear mode computes its place from those two, so at flerp 0 it returns to the old position,
    // whereas smoothing finds no distance left to close.
    r.rig.snap_to_target();  // the character placed on its spawn point
    EXPECT_EQ(r.pivot_pos(), (Vec3{10, 0, 0})) << mode;
    EXPECT_EQ(r.rig.get_flerp(), 0.0f) << mode;
    EXPECT_EQ(r.rig.get_original_pos(), (Vec3{0, 0, -4})) << mode;
    r.tick(1.0f / 60);
    if (mode == LINEAR)
      EXPECT_EQ(r.pivot_pos(), (Vec3{0, 0, -4})) << "back where set_target found it";
    else
      EXPECT_EQ(r.pivot_pos(), (Vec3{10, 0, 0})) << mode;
  }
}

TEST(CameraControllerFollow, SwitchingModesKeepsTheLinearProgress) {
  Rig r;
  r.rig.slerp = false;
  r.rig.follow_speed = 1;
  r.rig.set_target(r.target.transform(), false);
  r.tick(0.25f);
  r.tick(0.25f);
  EXPECT_EQ(r.rig.get_flerp(), 0.5f);
  r.rig.slerp = true;
  // Zero speed makes the next tick rigid: the pivot goes to (10, 0, 0) while flerp waits at 0.5.
  r.rig.follow_speed = 0;
  r.tick(0.25f);
  EXPECT_EQ(r.rig.get_flerp(), 0.5f);
  r.rig.slerp = false;
  r.rig.follow_speed = 1;
  r.tick(0.25f);  // resumes at 0.5 of the line from the old position
  // The pivot goes back from x = 10 to 5, since the linear mode ignores where the pivot is and
  // uses only the old position, the target and flerp.
  expect_vec(r.pivot_pos(), {5, 0, 0});
}

TEST(CameraControllerOffset, EasesTowardsItsTargetAtTransitionSpeed) {
  Rig r;
  r.rig.follow_speed = 0;
  // The offset eases only while there is a target, even though the target's place does not matter
  // here.
  r.rig.set_target(r.target.transform(), true);
  r.rig.transition_speed = 2;
  r.rig.set_camera_target({0, 2, -20}, false);
  EXPECT_EQ(r.offset(), (Vec3{0, 6, -12})) << "no jump without snap";
  Vec3 expected{0, 6, -12};
  for (int i = 0; i < 4; ++i) {
    r.tick(0.1f);
    // 0.1 × 2 = 0.2 of the remaining way per tick: z goes from -12 to -13.6, then to -14.88.
    expected = expected + (Vec3{0, 2, -20} - expected) * 0.2f;
    expect_vec(r.offset(), expected);
  }
  r.tick(0.3f);  // 0.3 × 2 < 1
  EXPECT_NE(r.offset(), (Vec3{0, 2, -20}));
  r.rig.transition_speed = 4;
  r.tick(0.25f);  // 0.25 × 4 = 1: lands
  EXPECT_EQ(r.offset(), (Vec3{0, 2, -20}));
}

TEST(CameraControllerOffset, SnappedOffsetJumpsAndStays) {
  Rig r;
  r.rig.set_camera_target({0, 0, -80}, true);
  EXPECT_EQ(r.offset(), (Vec3{0, 0, -80})) << "at once, even with no target";
  EXPECT_EQ(r.rig.camera_target_pos, (Vec3{0, 0, -80}));
  r.rig.set_target(r.target.transform(), true);
  // The snap wrote camera_target_pos as well, so easing towards it has nothing left to do.
  r.w.run_frames(30);
  EXPECT_EQ(r.offset(), (Vec3{0, 0, -80}));
}

TEST(CameraControllerRotation, SnapTurnsAtOnceOtherwiseEasesWhileFollowing) {
  Rig r;
  r.rig.set_camera_rot_target({40, 0, 0}, true);
  EXPECT_TRUE(approx(r.pivot.transform().rotation(), euler(40, 0, 0)));
  EXPECT_TRUE(approx(r.rig.camera_target_rot, euler(40, 0, 0)));

  // Without snap only the target rotation is stored; turning is left to ticks that have a target
  // to follow.
  r.rig.set_camera_rot_target({25, 0, 0}, false);
  r.w.run_frames(10);
  EXPECT_TRUE(approx(r.pivot.transform().rotation(), euler(40, 0, 0))) << "no target: no turn";

  r.rig.follow_speed = 0;
  r.rig.follow_rot_speed = 5;
  r.rig.set_target(r.target.transform(), false);
  r.tick(0.1f);  // half way by normalised lerp
  // 0.1 × 5 = 0.5 of the way. The pitch check below also makes sure that the turn goes down from
  // 40° towards 25° without passing it.
  EXPECT_TRUE(approx(r.pivot.transform().rotation(), lerp(euler(40, 0, 0), euler(25, 0, 0), 0.5f)));
  const float pitch = euler_angles(r.pivot.transform().rotation()).x;
  EXPECT_GT(pitch, 25);
  EXPECT_LT(pitch, 40);
  r.tick(0.2f);  // 0.2 × 5 ≥ 1
  EXPECT_TRUE(approx(r.pivot.transform().rotation(), euler(25, 0, 0)));
}

TEST(CameraControllerScenario, ParkOnTheFinishThenFlyToTheCharacter) {
  // What the match controller does from READY through MATCHMAKING to the countdown.
  Rig r(true);
  GameObject& finish = r.w.make("Finish_Point", nullptr, {0, 0, 120});
  GameObject& player = r.w.make("Player", nullptr, {2, 1, 0});
  // Everything is snapped, so the shot is in place within these calls, before a frame runs.
  r.rig.set_camera_target({0, 0, -80}, true);
  r.rig.set_camera_rot_target({40, 0, 0}, true);
  r.rig.set_target(finish.transform(), true);
  EXPECT_EQ(r.pivot_pos(), (Vec3{0, 0, 120}));
  EXPECT_EQ(r.offset(), (Vec3{0, 0, -80}));
  r.w.run_seconds(0.5f);
  EXPECT_EQ(r.pivot_pos(), (Vec3{0, 0, 120}));

  r.rig.slerp = false;
  r.rig.follow_speed = 0.3f;
  // Unsnapped, so flerp restarts at 0 and the finish at z = 120 becomes the start of the flight.
  r.rig.set_target(player.transform(), false);
  // Written straight to the field: the offset then eases back to its default during the flight at
  // its own transition_speed.
  r.rig.camera_target_pos = r.rig.camera_default_pos;
  r.rig.transition_speed = 1.5f;
  r.w.run_seconds(1.5f);
  const Vec3 mid = r.pivot_pos();
  // After 1.5 s flerp is about 0.3 × 1.5 = 0.45, which puts z near 120 × 0.55 = 66.
  EXPECT_GT(mid.z, 40);
  EXPECT_LT(mid.z, 90);
  r.w.run_seconds(2.0f);  // 1 / 0.3 ≈ 3.3 s in all
  EXPECT_EQ(r.pivot_pos(), (Vec3{2, 1, 0}));
  // The offset had about 62 units to go, from -80 to -17.78. After 3.5 s at speed 1.5 roughly half
  // a percent remains, about 0.3, hence the wide margin.
  EXPECT_NEAR(r.offset().z, r.rig.camera_default_pos.z, 0.5f);

  r.rig.slerp = true;
  // Rigid from here on, so the flerp of 0 that the next set_target leaves behind does not pull the
  // pivot back to an old position.
  r.rig.follow_speed = 0;
  r.rig.follow_rot_speed = 5;
  r.rig.transition_speed = 5;
  r.rig.set_target(player.transform(), false);
  r.rig.camera_target_rot = euler(25, 0, 0);
  r.w.run_seconds(2);
  EXPECT_EQ(r.pivot_pos(), (Vec3{2, 1, 0}));
  EXPECT_TRUE(approx(r.pivot.transform().rotation(), euler(25, 0, 0), 1e-3f));
  expect_vec(r.offset(), r.rig.camera_default_pos, 1e-3f);
}

namespace {

/// Counts the trigger entries a camera volume sees.
class EntryCounter : public Behaviour {
 public:
  int entries = 0;
  // Sits on the volume, so it proves that the rig's collider really entered; without it, an
  // unchanged framing could just mean that the two never met.
  void on_trigger_enter(Collider& /*other*/) override { ++entries; }
};

}  // namespace

TEST(CameraControllerTrigger, CameraVolumesLeaveTheFramingUnchanged) {
  for (const char* tag : {"Camera_Trigger", "Untagged", "Finish_Trigger"}) {
    Rig r;
    // The trigger sphere and kinematic body let physics report the pivot's overlap with the volume
    // while the controller keeps placing the pivot itself.
    r.pivot.add_component<SphereCollider>().set_is_trigger(true);
    r.pivot.add_component<Rigidbody>().set_is_kinematic(true);
    GameObject& volume = r.w.make("CameraVolume", nullptr, {5, 0, 0});
    volume.set_tag(tag);
    auto& box = volume.add_component<BoxCollider>();
    box.set_size({2, 4, 4});
    box.set_is_trigger(true);
    auto& settings = volume.add_component<ResetCamera>();
    GameObject& placement = r.w.make("CameraPlacement", nullptr, {5, 30, -30});
    // Placement and transition speed are far from the rig's own values, so if the volume applied
    // them, the offset checks below would notice.
    settings.camera_position = placement.transform();
    settings.transition_speed = 9;
    auto& counter = volume.add_component<EntryCounter>();

    r.rig.follow_speed = 0;
    r.rig.set_target(r.target.transform(), true);
    // A settled framing: whatever moved it would have to come from the volume.
    r.rig.set_camera_target({0, 3, -9}, true);
    r.rig.set_camera_rot_target({15, 0, 0}, true);
    // Starts the pass outside the volume, which spans x 4 to 6. The mover is added only after two
    // frames at this place.
    r.target.transform().set_position({-1, 0, 0});
    r.w.run_frames(2);
    auto& mover = r.target.add_component<Mover>();
    mover.step = {0.1f, 0, 0};
    // 90 frames of 0.1 carry the target from x = -1 to 8, beyond the volume's far side at 6, so
    // both entering and leaving are covered.
    r.w.run_frames(90);  // through the volume
    EXPECT_EQ(counter.entries, 1) << tag << ": the rig really passed through";
    EXPECT_EQ(r.pivot_pos(), r.target.transform().position()) << tag;
    EXPECT_TRUE(approx(r.pivot.transform().rotation(), euler(15, 0, 0))) << tag;
    expect_vec(r.offset(), {0, 3, -9}, 1e-3f, tag);
    // Checked besides the offset itself, because a changed target would mean that the framing was
    // about to ease elsewhere.
    EXPECT_EQ(r.rig.camera_target_pos, (Vec3{0, 3, -9})) << tag;
  }
}
