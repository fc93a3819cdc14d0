/*
 * Checks how transforms in a scene tree combine their poses, change parents, keep sibling order
 * and report changes, and how the active flag passes down the same tree. Each test builds small
 * trees in a TestWorld of its own; several change an ancestor and then read a descendant, so that
 * a stale cached value would show. Poses worked out by hand are compared with a tolerance, while
 * two tests demand equality to the bit. The active flag is compared with a plain walk up the
 * parents after each random change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_world.h"

using namespace engine;

namespace {
void expect_vec(Vec3 actual, Vec3 expected) {
  // Rotations built from angles leave small float errors, hence the tolerance; checks for exact
  // poses use EXPECT_EQ instead.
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
  // The local offset (0, 0, 1) is doubled by P's scale to (0, 0, 2), swung onto x by the 90 degree
  // yaw to (2, 0, 0), then added to (10, 0, 0).
  expect_vec(c.transform().position(), {12, 0, 0});
  EXPECT_TRUE(approx(c.transform().rotation(), euler(0, 90, 0)));
  expect_vec(c.transform().forward(), dir::right);
  expect_vec(c.transform().lossy_scale(), {2, 2, 2});

  c.transform().set_position({10, 0, -4});
  // Setting a world position runs that chain backwards: the offset from P is (0, 0, -4), undoing
  // the yaw gives (4, 0, 0), and dividing by the scale gives (2, 0, 0).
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
  // With the world pose not kept, (0, 0, 3) stays as the local offset: A's yaw turns it to (3, 0,
  // 0), and A's own x of 5 makes 8.
  expect_vec(c.transform().local_position(), {0, 0, 3});
  expect_vec(c.transform().position(), {8, 0, 0});

  // Back to the root keeping the world pose.
  c.transform().set_parent(nullptr, true);
  expect_vec(c.transform().position(), {8, 0, 0});
  EXPECT_EQ(w.scene.roots().back(), &c.transform());

  // A cycle is refused with a log line.
  a.transform().set_parent(&b.transform());
  // B is already a child of A, so A has to stay a root; otherwise a walk up the parents would
  // never end.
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
  // An index below zero is clamped to the front, so -5 acts as 0.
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
  // G stands at (2, 0, 2), so the target lies straight ahead along +z, whatever the earlier turns
  // were.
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
  // Reading a pose must not move the stamp, or a reader comparing stamps would see a change where
  // there was none.
  EXPECT_EQ(c.transform().change_stamp(), mid);
}

TEST(Transform, KeptPoseInputsGiveThePoseOfTheirMomentToTheBit) {
  TestWorld w;
  GameObject& root = w.make("Root", nullptr, {1, 2, 3});
  root.transform().set_local_rotation(euler(10, 20, 30));
  root.transform().set_local_scale({1.5f, 0.5f, 2});
  GameObject& mid = w.make("Mid", &root, {0.3f, -0.7f, 0.2f});
  mid.transform().set_local_rotation(euler(-40, 5, 70));
  GameObject& leaf = w.make("Leaf", &mid, {0.55f, 0.1f, 0});
  // Each pass takes its inputs from the tree as the previous pass left it. The root's turn and
  // shift move all three objects, so the last check of the loop can hold for each.
  for (Transform* t : {&root.transform(), &mid.transform(), &leaf.transform()}) {
    const Transform::PoseInputs kept = t->pose_inputs();
    const Vec3 position = t->position();
    const Quat rotation = t->rotation();
    // Everything moves afterwards: the kept inputs still make the old pose, exactly.
    root.transform().rotate({0, 33, 0}, Space::WORLD);
    root.transform().translate({0.5f, 0, 0}, Space::WORLD);
    mid.transform().set_local_position({4, 4, 4});
    leaf.transform().set_local_rotation(euler(1, 2, 3));
    Vec3 p;
    Quat q;
    kept.world_pose(p, q);
    EXPECT_EQ(p, position) << t->game_object().name();
    EXPECT_EQ(q, rotation) << t->game_object().name();
    EXPECT_NE(t->position(), position);
  }
}

TEST(GameObject, ActiveInHierarchyFollowsFlagsAndParents) {
  // A small tree changed at random, its answer checked after every change against the walk up
  // the ancestors it stands for.
  TestWorld w;
  std::vector<GameObject*> objs = {&w.make("A")};
  // Halving the index makes a binary tree below A: O1 hangs from A, O2 and O3 from O1, O4 and O5
  // from O2, O6 and O7 from O3.
  for (int i = 1; i < 8; ++i)
    objs.push_back(&w.make("O" + std::to_string(i), objs[static_cast<std::size_t>(i / 2)]));
  auto walked = [](const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
      if (!t->game_object().active_self()) return false;
    return true;
  };
  unsigned seed = 7;
  auto next = [&seed](unsigned n) {
    // The fixed seed repeats the same steps in each run, so a failing step can be reached again.
    // Unsigned overflow wraps by definition, and the shift drops the low bits, which repeat
    // soonest in such a generator.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 300; ++step) {
    GameObject& g = *objs[next(8)];
    switch (next(3)) {
      case 0:
        g.set_active(!g.active_self());
        break;
      case 1: {
        GameObject& p = *objs[next(8)];
        // Hanging g below its own descendant would make a cycle, so g goes to the root in that
        // case.
        g.transform().set_parent(p.transform().is_child_of(g.transform()) ? nullptr
                                                                          : &p.transform());
        break;
      }
      default:
        g.transform().set_parent(nullptr, false);
        break;
    }
    // One change can flip a whole subtree, so all eight objects are checked.
    for (GameObject* o : objs) ASSERT_EQ(o->active_in_hierarchy(), walked(*o)) << "step " << step;
  }
  // An object made under an inactive parent starts inactive in the hierarchy.
  GameObject& shelf = w.make("Shelf");
  shelf.set_active(false);
  GameObject& late = w.make("Late", &shelf);
  EXPECT_FALSE(late.active_in_hierarchy());
  shelf.set_active(true);
  EXPECT_TRUE(late.active_in_hierarchy());
}

TEST(Transform, WorldPositionIsTheMatrixColumnWhateverIsReadFirst) {
  // The world position and rotation are worked out without the world matrix, which is made only
  // when read: in whatever order a chain's poses and matrices are read after a change, the
  // position is the matrix's last column to the bit, and a child sees its parent's new pose.
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
  for (const auto& order : orders) {
    TestWorld w;
    GameObject& a = w.make("A", nullptr, {1, -2, 0.5f});
    GameObject& b = w.make("B", &a, {0.3f, 0.7f, -1.1f});
    GameObject& c = w.make("C", &b, {-0.55f, 0.1f, 0.25f});
    a.transform().set_local_scale({1.2f, 0.8f, 1.5f});
    b.transform().set_local_rotation(euler(15, -30, 45));
    Transform* chain[] = {&a.transform(), &b.transform(), &c.transform()};
    for (int round = 0; round < 3; ++round) {
      a.transform().rotate({0, 17, 3}, Space::WORLD);
      b.transform().translate({0.1f, 0, -0.2f}, Space::SELF);
      for (int i : order) (void)chain[i]->position();  // poses first, matrices after
      for (int i : order) {
        const Transform& t = *chain[i];
        EXPECT_EQ(t.position(), Vec3(t.local_to_world()[3])) << t.game_object().name();
      }
      // The same point by another route: C's offset is carried through B's local pose by hand,
      // then through A's transform. B's scale is left out because this test never sets it.
      expect_vec(c.transform().position(),
                 a.transform().transform_point(b.transform().local_position() +
                                               b.transform().local_rotation() *
                                                   c.transform().local_position()));
    }
  }
}
