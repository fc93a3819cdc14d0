/*
 * Checks cannons, the balls they launch, and guns that reuse a fixed set of bullets. CannonScene
 * hangs the cannon under a course object and supplies a template from which the cannon's balls are
 * built; its tests advance time and look for balls among the scene's roots. GunScene creates
 * bullets under a muzzle and runs one frame, after which they stand detached and hidden until the
 * gun fires them. Cannons and balls are timed in seconds, while bullets move once per physics
 * step, so the gun tests mostly count steps instead of frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene.h"
#include "game/course/bullet_controller.h"
#include "game/course/cannon.h"
#include "game/course/cannon_ball.h"
#include "game/course/gun_controller.h"
#include "test_world.h"

using namespace engine;
using game::BulletController;
using game::Cannon;
using game::CannonBall;
using game::GunController;

namespace {

void expect_vec(Vec3 actual, Vec3 expected, const char* what = "") {
  EXPECT_TRUE(approx(actual, expected, 1e-4f))
      << to_string(actual) << " vs " << to_string(expected) << " " << what;
}

/// Counts physics steps (fixed steps) as a behaviour sees them.
class StepCounter : public Behaviour {
 public:
  // GunScene::run_steps waits on this count, because at 60 frames a second some frames contain no
  // physics step.
  int steps = 0;
  void fixed_update() override { ++steps; }
};

/// A ball template like the course's: rigid body, sphere, and three inactive looks.
TemplateRef ball_template(std::vector<float>* first_frames = nullptr) {
  // The function runs again for each ball built from the template. It keeps only the pointer
  // first_frames, so that vector has to outlive the instantiations and the balls' first frames.
  return std::make_shared<ObjectTemplate>("CannonBall", [first_frames](Scene& s) -> GameObject& {
    GameObject& root = s.create_object("CannonBall");
    root.add_component<SphereCollider>().set_radius(0.3f);
    // Without gravity a ball keeps its height and speed, which lets the tests predict where it
    // flies.
    root.add_component<Rigidbody>().set_use_gravity(false);
    auto& ball = root.add_component<CannonBall>();
    for (const char* look : {"Red", "Blue", "Gold"}) {
      GameObject& l = s.create_object(look, &root.transform());
      // All looks start hidden, so one that is active later was chosen by the ball itself. Their
      // creation order is the child order used for counting them.
      l.set_active(false);
      ball.balls.emplace_back(l);
    }
    if (first_frames) {
      // Notes the time of the ball's first frame.
      struct FirstFrame : Behaviour {
        std::vector<float>* out;
        explicit FirstFrame(std::vector<float>* o) : out(o) {}
        // Runs once, on the ball's first frame, which gives the lifetime test its starting time.
        void start() override { out->push_back(time().time()); }
      };
      root.add_component<FirstFrame>(first_frames);
    }
    return root;
  });
}

struct CannonScene {
  TestWorld w;
  GameObject& course = w.make("Course");
  GameObject& muzzle = w.make("Cannon", &course, {2, 1, 0});
  Cannon& cannon = muzzle.add_component<Cannon>();
  std::vector<float> first_frames;
  explicit CannonScene(float delay, float velocity = 4) {
    // Turning 90 degrees about y takes forward from +z to +x, so a shot along the world's z axis
    // would be noticed.
    muzzle.transform().set_rotation(euler(0, 90, 0));  // facing +x
    cannon.timer_delay = delay;
    cannon.fire_velocity = velocity;
    cannon.ball_prefab = ball_template(&first_frames);
  }
  // Searches the roots only: a ball parented under the course would not be counted, and a
  // destroyed one drops out.
  std::vector<GameObject*> balls() const {
    std::vector<GameObject*> out;
    for (Transform* r : w.scene.roots())
      if (r->game_object().name() == "CannonBall") out.push_back(&r->game_object());
    return out;
  }
};

}  // namespace

TEST(Cannon, FiresAtOnceWithNoDelayThenEveryFireTimer) {
  CannonScene s(0);
  s.w.run_frames(1);
  ASSERT_EQ(s.balls().size(), 1u) << "the first delayed-call pass fires";
  GameObject& ball = *s.balls()[0];
  EXPECT_EQ(s.cannon.get_ball_object(), &ball);
  EXPECT_EQ(ball.transform().parent(), nullptr) << "at the scene's root, not in the course";
  // Still exactly at the muzzle: at 4 units a second even one physics step would have moved it by
  // 0.08.
  expect_vec(ball.transform().position(), {2, 1, 0});
  expect_vec(ball.transform().forward(), dir::right);
  expect_vec(ball.get_component<Rigidbody>()->velocity(), {4, 0, 0});
  // The scene leaves the interval between shots at the cannon's own default. 2.9 s and then 3.1 s
  // enclose the expected 3 s.
  s.w.run_seconds(2.9f);
  EXPECT_EQ(s.balls().size(), 1u);
  s.w.run_seconds(0.2f);
  EXPECT_EQ(s.balls().size(), 2u) << "3 s later";
  EXPECT_NE(s.cannon.get_ball_object(), &ball);
}

TEST(Cannon, DelaysTheFirstShotAndRestartsTheRhythmOnReactivation) {
  CannonScene s(1.5f);
  // 1.4 s and then 1.6 s enclose the delay of 1.5 s.
  s.w.run_seconds(1.4f);
  EXPECT_TRUE(s.balls().empty());
  s.w.run_seconds(0.2f);
  EXPECT_EQ(s.balls().size(), 1u);
  // The cannon is a child of the course and goes inactive with it, while the ball sits at the
  // scene's root and is unaffected.
  s.course.set_active(false);
  s.w.run_seconds(4);
  EXPECT_EQ(s.balls().size(), 1u) << "no shots while inactive; the ball itself lives on";
  s.course.set_active(true);
  s.w.run_seconds(1.4f);
  // About 7.0 s into the run: the first ball, fired at 1.5 s, has passed its five seconds, and the
  // restarted delay ends only at about 7.1 s.
  EXPECT_LE(s.balls().size(), 1u);
  s.w.run_seconds(0.2f);
  // A rhythm carried on from the first shot would fire at 4.5 s and 7.5 s, so a ball at 7.2 s
  // shows that the delay started over.
  EXPECT_EQ(s.balls().size(), 1u) << "the first ball is gone, the delay began again: one new ball";
  EXPECT_EQ(s.cannon.get_ball_object(), s.balls().back());
}

TEST(Cannon, FlyingBallMovesAlongTheCannonsForward) {
  CannonScene s(0, 10);
  s.w.run_seconds(1);
  GameObject& ball = *s.balls()[0];
  // One step covers 0.2 units at this speed. The tolerance of 0.3 allows for the steps not lining
  // up exactly with the second that was run.
  EXPECT_NEAR(ball.transform().position().x, 2 + 10 * 1.0f, 0.3f);
  EXPECT_NEAR(ball.transform().position().y, 1, 1e-4f);
}

TEST(CannonBall, ShowsOneLookAndIsRemovedFiveSecondsAfterItsFirstFrame) {
  CannonScene s(0);
  s.w.run_frames(1);
  GameObject& ball = *s.balls()[0];
  // The Ref turns false once the ball is destroyed, whereas the plain reference would be left
  // dangling.
  Ref<GameObject> alive(ball);
  int shown = 0;
  for (Transform* look : ball.transform().children())
    shown += look->game_object().active_self() ? 1 : 0;
  EXPECT_EQ(shown, 0) << "the look is chosen before its first frame";
  // The first frame only created the ball; this second one is the ball's own first frame, in which
  // it picks its look.
  s.w.run_frames(1);
  shown = 0;
  for (Transform* look : ball.transform().children())
    shown += look->game_object().active_self() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(s.first_frames.size(), 1u);
  const float born = s.first_frames[0];
  while (s.w.scene.time().time() < born + 4.97f) s.w.run_frames(1);
  // The loop stops on the first frame at or after 4.97 s, which is 299 frames or about 4.983 s,
  // still short of five seconds.
  EXPECT_TRUE(alive) << "one frame before";
  while (s.w.scene.time().time() < born + 5.0f - 1e-4f) s.w.run_frames(1);
  // Frame 300 reaches 5 s. The loop's margin of 1e-4 keeps rounding in the summed frame times from
  // costing an extra frame.
  EXPECT_FALSE(alive) << "gone at the end of the frame reaching 5 s";
}

TEST(CannonBall, LooksAreChosenEvenly) {
  TestWorld w;
  const TemplateRef tmpl = ball_template();
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 300; ++i) {
    GameObject& ball = w.scene.instantiate(*tmpl);
    // A ball needs its first frame before a look is active.
    w.run_frames(1);
    for (int k = 0; k < 3; ++k)
      counts[k] += ball.transform().child(k).game_object().active_self() ? 1 : 0;
    w.scene.destroy(ball);
  }
  // With an even choice the count for one look spreads by about 8 around 100, so a tolerance of 30
  // leaves ordinary chance plenty of room.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(counts[k], 100, 30) << k;
  // One look per ball: a ball showing none or several would change the total.
  EXPECT_EQ(counts[0] + counts[1] + counts[2], 300);
}

namespace {

/// A gun with its bullets as children of a muzzle at (0, 1, 0) facing +z.
struct GunScene {
  TestWorld w;
  GameObject& gun_object = w.make("Gun");
  GameObject& muzzle = w.make("Muzzle", &gun_object, {0, 1, 0});
  GunController& gun = gun_object.add_component<GunController>();
  StepCounter& counter = w.make("Counter").add_component<StepCounter>();
  std::vector<BulletController*> bullets;
  explicit GunScene(int count) {
    for (int i = 0; i < count; ++i) {
      // The bullets stand 0.2 apart along z, so a test can tell a bullet left where it stood from
      // one moved to the muzzle by a shot.
      GameObject& b = w.make("Bullet" + std::to_string(i), &muzzle, {0, 0, 0.2f * i});
      b.add_component<SphereCollider>().set_is_trigger(true);
      bullets.push_back(&b.add_component<BulletController>());
      // The order of this list is the firing order.
      gun.bullets.emplace_back(*bullets.back());
    }
    // After this frame the bullets are detached and hidden, the state from which the tests fire
    // them.
    w.run_frames(1);
  }
  void run_steps(int n) {
    // A frame of 1/60 s is shorter than a step of 0.02 s, so it adds at most one step and the loop
    // stops on exactly the requested count.
    const int target = counter.steps + n;
    while (counter.steps < target) w.run_frames(1);
  }
  // Lists active bullets by creation order, not by the order in which they were fired.
  std::vector<int> flying() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < bullets.size(); ++i)
      if (bullets[i]->game_object().active_self()) out.push_back(static_cast<int>(i));
    return out;
  }
};

}  // namespace

TEST(BulletController, LeavesItsMuzzleAndHidesOnCreation) {
  GunScene s(2);
  for (BulletController* b : s.bullets) {
    EXPECT_EQ(b->transform().parent(), nullptr);
    // The bullet has no parent any more, so it has to remember the former one to know where its
    // shots start.
    EXPECT_EQ(b->get_muzzle(), &s.muzzle.transform());
    EXPECT_FALSE(b->game_object().active_self());
    EXPECT_FALSE(b->is_fired());
  }
  expect_vec(s.bullets[1]->transform().position(), {0, 1, 0.2f}, "detached where it stood");
}

TEST(BulletController, IsHiddenOnTheStepItsDistanceReachesTwenty) {
  GunScene s(1);
  BulletController& b = *s.bullets[0];
  // Firing places the bullet at the muzzle within the call; the first 0.5 is added only by the
  // next step.
  s.gun.fire();
  EXPECT_TRUE(b.is_fired());
  EXPECT_FLOAT_EQ(b.get_speed(), 0.5f);
  expect_vec(b.transform().position(), {0, 1, 0});
  // 39 steps of 0.5 make 19.5, just short of the limit, and the 40th reaches 20.
  s.run_steps(39);
  EXPECT_TRUE(b.game_object().active_self());
  expect_vec(b.transform().position(), {0, 1, 19.5f});
  s.run_steps(1);
  EXPECT_FALSE(b.game_object().active_self()) << "40 steps of 0.5";
  EXPECT_FALSE(b.is_fired());
  expect_vec(b.transform().position(), {0, 1, 20});
  // Ten more steps would add 5 units if a hidden bullet kept moving.
  s.run_steps(10);
  expect_vec(b.transform().position(), {0, 1, 20});
}

TEST(BulletController, MovesAFixedDistancePerStepWhateverTheFrameRate) {
  GunScene s(1);
  // Fired directly rather than through the gun, to set the distance per step: five steps of 0.25
  // make 1.25.
  s.bullets[0]->fire(0.25f);
  s.w.scene.tick(0.1f);  // one long frame: five physics steps
  expect_vec(s.bullets[0]->transform().position(), {0, 1, 1.25f});
}

TEST(GunController, FiresItsBulletsRoundRobin) {
  GunScene s(3);
  std::vector<int> sequence;
  for (int shot = 0; shot < 4; ++shot) {
    // Read before the shot, because firing moves the index on to the next bullet.
    const int next = s.gun.get_bullet_chamber_index();
    s.gun.fire();
    sequence.push_back(next);
    expect_vec(s.bullets[static_cast<std::size_t>(next)]->transform().position(), {0, 1, 0},
               "from the muzzle");
    // Leaves 2 units between consecutive shots, so the final distances tell how long ago each
    // bullet was fired.
    s.run_steps(4);
  }
  EXPECT_EQ(sequence, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(s.flying(), (std::vector<int>{0, 1, 2}));
  // Bullet 0 was restarted from the muzzle by the fourth shot: it is the nearest.
  EXPECT_NEAR(s.bullets[0]->transform().position().z, 2, 1e-4f);
  // Bullet 2 has flown for 8 steps and bullet 1 for 12, which gives 4 and 6 units. Bullet 0 would
  // be at 8 without its restart.
  EXPECT_NEAR(s.bullets[2]->transform().position().z, 4, 1e-4f);
  EXPECT_NEAR(s.bullets[1]->transform().position().z, 6, 1e-4f);
}

TEST(GunController, OneBulletRestartsOnEveryShot) {
  GunScene s(1);
  s.gun.fire();
  s.run_steps(10);
  // The only bullet is 5 units out and still flying. The shot takes it back to the muzzle instead
  // of waiting for it to land.
  s.gun.fire();
  EXPECT_EQ(s.gun.get_bullet_chamber_index(), 0);
  expect_vec(s.bullets[0]->transform().position(), {0, 1, 0});
  expect_vec(s.bullets[0]->get_starting_position(), {0, 1, 0});
}

TEST(GunController, FireIsCallableByNameAndAnEmptyGunDoesNothing) {
  GunScene s(2);
  EXPECT_TRUE(s.gun.call_method("fire"));
  EXPECT_EQ(s.flying(), (std::vector<int>{0}));
  GunScene empty(0);
  // Taking the index modulo the number of bullets would divide by zero in an empty gun.
  empty.gun.fire();
  EXPECT_EQ(empty.gun.get_bullet_chamber_index(), 0);
}

TEST(GunController, AMovedMuzzleChangesOnlyTheNextBullet) {
  GunScene s(2);
  s.gun.fire();
  // Bullet 0 is 1 unit out when the muzzle moves. Being detached, it is not dragged along and
  // reaches z 2 after two more steps.
  s.run_steps(2);
  s.muzzle.transform().set_position({5, 1, 0});
  s.muzzle.transform().set_rotation(euler(0, 90, 0));
  s.gun.fire();
  s.run_steps(2);
  expect_vec(s.bullets[0]->transform().position(), {0, 1, 2}, "kept its course");
  // Two steps of 0.5 from x 5, along the muzzle's new forward.
  expect_vec(s.bullets[1]->transform().position(), {6, 1, 0}, "from the new muzzle, along +x");
  expect_vec(s.bullets[1]->get_starting_position(), {5, 1, 0});
}

TEST(BulletController, ABulletInactiveInTheSceneStillLeavesItsMuzzleOnItsFirstShot) {
  TestWorld w;
  GameObject& muzzle = w.make("Muzzle", nullptr, {0, 2, 0});
  GameObject& b = w.make("Bullet", &muzzle);
  // Deactivated before the controller is added, so the bullet has had no active frame by the time
  // it is fired, and the shot itself has to see to the detaching.
  b.set_active(false);
  auto& bullet = b.add_component<BulletController>();
  w.run_frames(1);
  bullet.fire(0.5f);
  EXPECT_TRUE(b.active_self());
  EXPECT_TRUE(bullet.is_fired());
  EXPECT_EQ(b.transform().parent(), nullptr);
  expect_vec(b.transform().position(), {0, 2, 0});
}

TEST(BulletController, AFlyingBulletTriggersWhatItPasses) {
  GunScene s(1);
  struct Hits : Behaviour {
    int entered = 0;
    void on_trigger_enter(Collider&) override { ++entered; }
  };
  GameObject& target = s.w.make("Target", nullptr, {0, 1, 10});
  target.add_component<SphereCollider>();
  // Kinematic, so gravity does not pull the target out of the bullet's line.
  target.add_component<Rigidbody>().set_is_kinematic(true);
  auto& hits = target.add_component<Hits>();
  s.gun.fire();
  // 30 steps carry the bullet 15 units, past the target at 10. It overlaps the target on the way,
  // yet only one entry may be reported.
  s.run_steps(30);
  EXPECT_EQ(hits.entered, 1);
}
