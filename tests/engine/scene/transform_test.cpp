#include <gtest/gtest.h>

#include "test_world.h"

using namespace engine;

namespace {
void expect_vec(Vec3 actual, Vec3 expected) {
  EXPECT_TRUE(approx(actual, expected, 1e-4f))
      << to_string(actual) << " vs " << to_string(expected);
}
}  // namespace

TEST(Transform, WorldPoseComposesThroughParents) {
  TestWorld w;
  GameObject& p = w.make("P", nullptr, {10, 0, 0});
  p.transform().set_local_rotation(euler(0, 90, 0));
  p.transform().set_local_scale({2, 2, 2});
  GameObject& c = w.make("C", &p, {0, 0, 1});
  expect_vec(c.transform().position(), {12, 0, 0});
  EXPECT_TRUE(approx(c.transform().rotation(), euler(0, 90, 0)));
  expect_vec(c.transform().forward(), dir::right);
  expect_vec(c.transform().lossy_scale(), {2, 2, 2});

  c.transform().set_position({10, 0, -4});
  expect_vec(c.transform().local_position(), {2, 0, 0});
  c.transform().set_rotation(identity());
  EXPECT_TRUE(approx(c.transform().local_rotation(), euler(0, -90, 0)));

  // Moving the parent moves the child's world pose (the cache is refreshed).
  p.transform().set_position({0, 5, 0});
  expect_vec(c.transform().position(), {0, 5, -4});
  expect_vec(p.transform().inverse_transform_point(c.transform().position()), {2, 0, 0});
}

TEST(Transform, ChangingParentKeepsOrResetsTheWorldPose) {
  TestWorld w;
  GameObject& a = w.make("A", nullptr, {5, 0, 0});
  a.transform().set_rotation(euler(0, 90, 0));
  GameObject& b = w.make("B", nullptr, {0, 0, 3});

  b.transform().set_parent(&a.transform(), true);
  expect_vec(b.transform().position(), {0, 0, 3});
  EXPECT_TRUE(approx(b.transform().rotation(), identity()));

  GameObject& c = w.make("C", nullptr, {0, 0, 3});
  c.transform().set_parent(&a.transform(), false);
  expect_vec(c.transform().local_position(), {0, 0, 3});
  expect_vec(c.transform().position(), {8, 0, 0});

  // Back to the root keeping the world pose.
  c.transform().set_parent(nullptr, true);
  expect_vec(c.transform().position(), {8, 0, 0});
  EXPECT_EQ(w.scene.roots().back(), &c.transform());

  // A cycle is refused with a log line.
  a.transform().set_parent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(w.logged("own descendant"));
}

TEST(Transform, SiblingOrderAndPaths) {
  TestWorld w;
  GameObject& root = w.make("Root");
  GameObject& x = w.make("X", &root);
  GameObject& y = w.make("Y", &root);
  GameObject& z = w.make("Z", &root);
  auto order = [&] {
    std::string s;
    for (Transform* t : root.transform().children()) s += t->game_object().name();
    return s;
  };
  EXPECT_EQ(order(), "XYZ");
  x.transform().set_as_last_sibling();
  EXPECT_EQ(order(), "YZX");
  x.transform().set_sibling_index(1);
  EXPECT_EQ(order(), "YXZ");
  z.transform().set_sibling_index(-5);
  EXPECT_EQ(order(), "ZYX");
  EXPECT_EQ(y.transform().sibling_index(), 1);

  GameObject& deep = w.make("Finish_Point", &w.make("Finish_Line", &y));
  EXPECT_EQ(root.transform().find("Y/Finish_Line/Finish_Point"), &deep.transform());
  EXPECT_EQ(root.transform().find("Y/Nope"), nullptr);
  EXPECT_EQ(root.transform().find_child("Finish_Line"), nullptr);  // not a direct child
  EXPECT_EQ(deep.transform().path(), "Root/Y/Finish_Line/Finish_Point");
}

TEST(Transform, RotateAndTranslateInSelfAndWorldSpace) {
  TestWorld w;
  GameObject& g = w.make("G");
  g.transform().rotate({0, 90, 0});
  g.transform().translate({0, 0, 2});  // own forward is world right now
  expect_vec(g.transform().position(), {2, 0, 0});
  g.transform().translate({0, 0, 2}, Space::WORLD);
  expect_vec(g.transform().position(), {2, 0, 2});
  g.transform().rotate({90, 0, 0}, Space::WORLD);
  expect_vec(g.transform().forward(),
             dir::right);  // the world x turn leaves a forward along x alone
  g.transform().look_at({2, 0, 10});
  expect_vec(g.transform().forward(), dir::forward);
}

TEST(Transform, ChangeStampMovesWithAnyAncestorChange) {
  TestWorld w;
  GameObject& p = w.make("P");
  GameObject& c = w.make("C", &p);
  (void)c.transform().position();
  const auto before = c.transform().change_stamp();
  p.transform().set_position({1, 0, 0});
  EXPECT_NE(c.transform().change_stamp(), before);
  const auto mid = c.transform().change_stamp();
  (void)c.transform().position();
  EXPECT_EQ(c.transform().change_stamp(), mid);
}
