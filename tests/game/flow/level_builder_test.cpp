/*
 * Checks how LevelBuilder lays course elements end to end. The first active element goes to the
 * world origin, and each later one takes the position and rotation of the previous one's
 * Head_Point, so turns add up along the chain. Course gives its elements poses that build() has to
 * replace; a test adds elements, runs a frame, builds and reads the world poses back.
 */
#include <gtest/gtest.h>

#include "game/flow/level_builder.h"
#include "test_world.h"

using namespace engine;
using game::LevelBuilder;
using game::LevelElement;

namespace {
void expect_vec(Vec3 actual, Vec3 expected) {
  EXPECT_TRUE(approx(actual, expected, 1e-3f))
      << to_string(actual) << " vs " << to_string(expected);
}

/// A course root away from the origin, with elements given as (length, turn about y).
struct Course {
  TestWorld w;
  // Initialisers run in declaration order, so w must stay above root, and root above builder.
  GameObject& root = w.make("Course", nullptr, {100, 5, -40});
  LevelBuilder& builder = root.add_component<LevelBuilder>();
  std::vector<GameObject*> elements;

  Course() { root.transform().set_rotation(euler(0, 33, 0)); }
  // The length runs along the element's own z, and the turn, in degrees, is added to the heading
  // of whatever follows. Nothing here assigns the points to LevelElement, so their names matter.
  GameObject& add(float length, float turn, GameObject* parent = nullptr, bool with_mid = false) {
    GameObject& e =
        w.make("E" + std::to_string(elements.size()), parent ? parent : &root, {7, 7, 7});
    e.transform().set_local_rotation(euler(10, 20, 30));  // wherever the editor left it
    e.add_component<LevelElement>();
    GameObject& head = w.make("Head_Point", &e, {0, 0, length});
    head.transform().set_local_rotation(euler(0, turn, 0));
    if (with_mid) w.make("Mid_Point", &e, {0, 0, length / 2});
    elements.push_back(&e);
    return e;
  }
  void finish() { w.make("Finish_Point", &w.make("Finish_Line", &root, {1, 0, 50}), {0, 0, 2}); }
  // Counts every added element, inactive ones included, so i can differ from the index in
  // get_elements().
  Vec3 pos(int i) const { return elements[static_cast<std::size_t>(i)]->transform().position(); }
  Quat rot(int i) const { return elements[static_cast<std::size_t>(i)]->transform().rotation(); }
};
}  // namespace

TEST(LevelBuilder, OneElementGoesToTheOriginUnrotated) {
  Course c;
  c.add(10, 0);
  c.w.run_frames(1);
  c.builder.build();
  expect_vec(c.pos(0), {0, 0, 0});
  EXPECT_TRUE(approx(c.rot(0), identity()));
  ASSERT_EQ(c.builder.get_elements().size(), 1u);
}

TEST(LevelBuilder, ElementsContinueFromEachHeadPointAndTurnWithIt) {
  Course c;
  c.add(10, 90, nullptr, true);
  c.add(20, 0);
  c.add(5, 90);
  c.add(1, 0);
  c.finish();
  c.w.run_frames(1);
  c.builder.build();
  expect_vec(c.pos(1), {0, 0, 10});
  EXPECT_TRUE(approx(c.rot(1), euler(0, 90, 0)));
  // The 90 degree turn points local z along world x, so 20 units lead from (0, 0, 10) to here.
  expect_vec(c.pos(2), {20, 0, 10});  // continued at a right angle
  expect_vec(c.pos(3), {25, 0, 10});  // and turned again
  EXPECT_TRUE(approx(c.rot(3), euler(0, 180, 0)));
  auto* e0 = c.elements[0]->get_component<LevelElement>();
  EXPECT_TRUE(e0->Mid_Point);
  EXPECT_FALSE(c.elements[1]->get_component<LevelElement>()->Mid_Point);
  ASSERT_TRUE(c.builder.Finish_Position);
  EXPECT_EQ(c.builder.Finish_Position->game_object().name(), "Finish_Point");
}

TEST(LevelBuilder, InactiveElementsAreSkipped) {
  Course c;
  c.add(10, 0);
  c.add(50, 90).set_active(false);
  c.add(3, 0);
  c.w.run_frames(1);
  c.builder.build();
  // Had the inactive element counted, its 50 units would put this one at (0, 0, 60).
  expect_vec(c.pos(2), {0, 0, 10});  // attached to the last active element
  EXPECT_EQ(c.builder.get_elements().size(), 2u);
}

TEST(LevelBuilder, BuildingTwiceGivesTheSameLayout) {
  Course c;
  c.add(10, 45);
  c.add(8, -30);
  c.add(6, 90);
  c.w.run_frames(1);
  c.builder.build();
  std::vector<Vec3> first;
  for (int i = 0; i < 3; ++i) first.push_back(c.pos(i));
  // The heads moved with their elements in the first build, so a layout that depended on earlier
  // poses would shift here.
  c.builder.build();
  for (int i = 0; i < 3; ++i) expect_vec(c.pos(i), first[static_cast<std::size_t>(i)]);
}

TEST(LevelBuilder, NestedElementsFollowHierarchyOrder) {
  Course c;
  GameObject& outer = c.add(10, 0);
  c.add(4, 0, &outer);  // a child element comes right after its parent
  c.add(2, 0);
  c.w.run_frames(1);
  c.builder.build();
  expect_vec(c.pos(1), {0, 0, 10});
  // 10 from the outer element plus 4 from the nested one. Moving a parent carries its children
  // along, so the parent has to be placed first.
  expect_vec(c.pos(2), {0, 0, 14});
}

TEST(LevelBuilder, MissingFinishLeavesFinishPositionEmpty) {
  Course c;
  c.add(10, 0);
  c.w.make("Finish_Line", &c.root);  // no Finish_Point below it
  c.w.run_frames(1);
  c.builder.build();
  EXPECT_FALSE(c.builder.Finish_Position);
}
