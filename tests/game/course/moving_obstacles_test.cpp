/*
 * Steps three moving course obstacles through a TestWorld and checks where each one stands after a
 * known number of frames. One spins in place, one shuttles between two end points with a rest at
 * each, and one follows a closed loop of points. Each test sets the component's fields before the
 * first frame, because start and the first tick already use them. Expected values are worked out
 * from a tick of 1/60 s, so the frame counts and the speeds must be changed together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/course/rotate_obstacle.h"
#include "game/course/track_obstacle.h"
#include "game/course/translate_obstacle.h"
#include "test_world.h"

using namespace engine;
using game::RotateObstacle;
using game::TrackObstacle;
using game::TranslateObstacle;

namespace {
void expect_vec(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
  EXPECT_TRUE(approx(actual, expected, eps)) << to_string(actual) << " vs " << to_string(expected);
}
}  // namespace

// The torque is in degrees per second, so 180 about y faces back after one second. The x and z
// parts of the last case would tilt the object if they were applied, which the check on up would
// show.
TEST(RotateObstacle, OnlyTheVerticalComponentTurns) {
  struct Case {
    Vec3 torque;
    Vec3 forward_after_one_second;
  } cases[] = {
      {{90, 0, 0}, dir::forward},
      {{0, 90, 0}, dir::right},
      {{0, -90, 0}, dir::left},
      {{45, 180, 30}, dir::back},
  };
  for (const auto& c : cases) {
    TestWorld w;
    GameObject& go = w.make("Spinner");
    go.add_component<RotateObstacle>().torque = c.torque;
    w.run_seconds(1);
    expect_vec(go.transform().forward(), c.forward_after_one_second, 1e-3f);
    expect_vec(go.transform().up(), dir::up, 1e-4f);
  }
}

// A turn about world y would swing up from left towards forward, so an unchanged up shows that the
// object's own axis is used.
TEST(RotateObstacle, TurnsAboutItsOwnTiltedAxis) {
  TestWorld w;
  GameObject& go = w.make("Tilted");
  go.transform().set_rotation(euler(0, 0, 90));  // own y points along world -x
  go.add_component<RotateObstacle>().torque = {0, 90, 0};
  w.run_seconds(1);
  expect_vec(go.transform().up(), dir::left, 1e-3f);
  expect_vec(go.transform().forward(), dir::up, 1e-3f);
}

// The obstacle begins at (3, 3, 3), off the line between the end points, so a correct position can
// only come from the component. Speed counts crossings per second, not units: at 1 the 10 units
// take one second.
struct ShuttleScene {
  TestWorld w;
  GameObject& from = w.make("From", nullptr, {0, 0, 0});
  GameObject& to = w.make("To", nullptr, {10, 0, 0});
  GameObject& obstacle = w.make("Obstacle", nullptr, {3, 3, 3});
  TranslateObstacle& t = obstacle.add_component<TranslateObstacle>();
  ShuttleScene(float speed, float wait) {
    t.tr_from = from.transform();
    t.tr_to = to.transform();
    t.speed = speed;
    t.wait_time = wait;
  }
  float x() { return obstacle.transform().position().x; }
};

TEST(TranslateObstacle, TravelsRestsAndReturns) {
  ShuttleScene s(1, 0.5f);
  s.w.run_frames(1);  // start puts counter at 0, then one tick of travel
  EXPECT_NEAR(s.x(), 10.0f / 60, 1e-4f);
  s.w.run_frames(59);
  EXPECT_TRUE(s.t.is_working());  // 60/60 is not yet past 1
  s.w.run_frames(1);
  EXPECT_FALSE(s.t.is_working());
  EXPECT_FLOAT_EQ(s.x(), 10);  // the overshoot is clamped onto the end point
  EXPECT_EQ(s.t.get_way(), -1);
  s.w.run_seconds(0.45f);
  EXPECT_FLOAT_EQ(s.x(), 10);  // resting
  s.w.run_seconds(0.1f);
  EXPECT_TRUE(s.t.is_working());
  EXPECT_LT(s.x(), 10);
  // About three ticks of the return were already spent, so this second completes the crossing and
  // ends within the rest at the start point.
  s.w.run_seconds(1.0f);
  EXPECT_FLOAT_EQ(s.x(), 0);
  EXPECT_EQ(s.t.get_way(), 1);
}

TEST(TranslateObstacle, ZeroWaitStillSpendsTheOvershootTickOnTheEnd) {
  ShuttleScene s(1, 0);
  s.w.run_frames(61);
  EXPECT_FLOAT_EQ(s.x(), 10);
  EXPECT_TRUE(s.t.is_working());  // the delayed call ran in the same frame
  EXPECT_FLOAT_EQ(s.t.get_counter(), 1);
  s.w.run_frames(1);
  EXPECT_LT(s.x(), 10);
}

TEST(TranslateObstacle, ZeroSpeedNeverLeavesTheStart) {
  ShuttleScene s(0, 0);
  s.w.run_seconds(3);
  EXPECT_FLOAT_EQ(s.x(), 0);
  EXPECT_TRUE(s.t.is_working());
}

// With the start point at the origin, the expected position is simply the end point times the
// counter, read after the tick that follows the move.
TEST(TranslateObstacle, FollowsMovingEndPoints) {
  ShuttleScene s(0.5f, 0);
  s.w.run_seconds(1);  // half way: counter 0.5
  s.to.transform().set_position({10, 4, 0});
  s.w.run_frames(1);
  const float c = s.t.get_counter();
  expect_vec(s.obstacle.transform().position(), Vec3{10, 4, 0} * c);
}

struct TrackScene {
  TestWorld w;
  TrackObstacle* t = nullptr;
  GameObject* obstacle = nullptr;
  explicit TrackScene(std::vector<Vec3> points, int starting_index = 0, float speed = 1) {
    obstacle = &w.make("Tracker", nullptr, {50, 50, 50});
    t = &obstacle->add_component<TrackObstacle>();
    // The names P0, P1 and so on follow path order, and a test looks up P1 by name to move it.
    for (std::size_t i = 0; i < points.size(); ++i)
      t->tr_points.emplace_back(w.make("P" + std::to_string(i), nullptr, points[i]).transform());
    t->starting_index = starting_index;
    t->speed = speed;
  }
  Vec3 pos() const { return obstacle->transform().position(); }
};

// The last case wraps: from point 2 the heading goes back to 0.
TEST(TrackObstacle, StartsOnItsPointAndHeadsForTheNext) {
  struct Case {
    int start;
    int heading;
  } cases[] = {{0, 1}, {1, 2}, {2, 0}};
  for (const auto& c : cases) {
    TrackScene s({{0, 0, 0}, {6, 0, 0}, {6, 0, 6}}, c.start);
    s.w.run_frames(1);
    EXPECT_EQ(s.t->get_current_index(), c.heading);
    const Vec3 p[] = {{0, 0, 0}, {6, 0, 0}, {6, 0, 6}};
    expect_vec(s.pos(), p[c.start]);  // the first tick places it on its start (factor 0)
  }
}

TEST(TrackObstacle, TwoPointsShuttleWithOneStillTickPerSegment) {
  // 1 unit at 5.5 units/s: the factor grows by 0.0917 a tick, so the 11th tick is the last moving
  // one and stops short of the point.
  TrackScene s({{0, 0, 0}, {1, 0, 0}}, 0, 5.5f);
  std::vector<float> xs;
  std::vector<int> heading;
  for (int i = 0; i < 40; ++i) {
    s.w.run_frames(1);
    xs.push_back(s.pos().x);
    heading.push_back(s.t->get_current_index());
  }
  // Tick 1 places the obstacle at factor 0, so index 10 is ten increments along, about 0.917. An
  // eleventh would reach 1.008, past the end, which is why x holds still at index 11.
  EXPECT_NEAR(xs[10], 10 * 5.5f / 60, 1e-4f);
  EXPECT_EQ(heading[10], 1);
  EXPECT_EQ(xs[11], xs[10]);  // this tick only starts the next segment
  EXPECT_EQ(heading[11], 0);
  EXPECT_EQ(xs[12], 1.0f);  // the next one closes the gap: exactly on the point
  EXPECT_LT(xs[13], 1.0f);
  EXPECT_EQ(xs[23], xs[22]);  // the way back ends the same way
  EXPECT_EQ(heading[23], 1);
  EXPECT_EQ(xs[24], 0.0f);
  for (float x : xs) {
    EXPECT_GE(x, 0.0f);
    EXPECT_LE(x, 1.0f);
  }
}

// At 5 units/s the 10-unit segment lasts about two seconds, so the frame after the move still
// belongs to it. Reading the moved point at once would make z clearly positive.
TEST(TrackObstacle, PointsAreSampledWhenASegmentBegins) {
  TrackScene s({{0, 0, 0}, {10, 0, 0}}, 0, 5);
  s.w.run_frames(30);  // half way to P1
  s.w.scene.find("P1")->transform().set_position({10, 0, 10});
  s.w.run_frames(1);
  EXPECT_NEAR(s.pos().z, 0, 1e-6f);  // the current segment keeps the old end
}

// Dividing a speed by a length of 0 gives infinity for 3 and NaN for 0, so both speeds are run.
TEST(TrackObstacle, ZeroLengthSegmentMovesOnWithoutNaN) {
  for (float speed : {3.0f, 0.0f}) {
    TrackScene s({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, 0, speed);
    // Latched, because at speed 3 the heading moves on from 2 again within the 400 ticks.
    bool left_the_duplicate = false;
    for (int i = 0; i < 400; ++i) {
      s.w.run_frames(1);
      const Vec3 p = s.pos();
      ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) << "tick " << i;
      if (s.t->get_current_index() == 2) left_the_duplicate = true;
    }
    EXPECT_TRUE(left_the_duplicate) << "speed " << speed;
  }
}

// Starting at index 1 also takes the wrap to point 0 through a segment of no length.
TEST(TrackObstacle, AllPointsInOnePlaceStaysFinite) {
  TrackScene s({{2, 0, 0}, {2, 0, 0}}, 1, 1);
  s.w.run_seconds(2);
  expect_vec(s.pos(), {2, 0, 0});
}
