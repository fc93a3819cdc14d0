// Component lookups answered from an object's cache, and transform watches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "test_world.h"

using namespace engine;

namespace {

/// Something a component can be besides a component (like the UI's event handler interfaces).
class Tagged {
 public:
  virtual ~Tagged() = default;
  virtual std::string label() const = 0;
};

// The shared id lets a lookup by base class show which component answered, whatever its concrete
// type.
class Part : public Behaviour {
 public:
  int id = 0;
};
// Tagged does not derive from Behaviour, so finding a Wheel through it means matching the object's
// real type, not walking up from the component base alone.
class Wheel : public Part, public Tagged {
 public:
  std::string label() const override { return "wheel " + std::to_string(id); }
};
class Seat : public Part {};

/// Records the changes it hears about.
class Counter : public TransformWatch {
 public:
  int changes = 0;

 protected:
  void transform_changed() override { ++changes; }
};

}  // namespace

// Each lookup is repeated after the object's component set has changed, so an answer remembered
// from an earlier call would fail here if it outlived an add or a destroy.
TEST(ComponentLookup, AnswersFollowAddsAndDestroys) {
  TestWorld w;
  GameObject& car = w.make("Car");
  // The miss has to come before the add: it leaves an empty answer behind that the next
  // add_component must displace.
  EXPECT_EQ(car.get_component<Wheel>(), nullptr) << "an empty answer is cached too";
  Wheel& front = car.add_component<Wheel>();
  front.id = 1;
  EXPECT_EQ(car.get_component<Wheel>(), &front) << "a component added after a lookup";
  car.add_component<Seat>().id = 2;
  Wheel& back = car.add_component<Wheel>();
  back.id = 3;

  // Queries again on each call, so two calls around a destroy compare fresh answers rather than
  // one saved list.
  auto ids = [&] {
    std::vector<int> out;
    for (Part* p : car.get_components<Part>()) out.push_back(p->id);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3})) << "a base class finds every kind, in add order";
  const Tagged* tagged = car.get_component<const Tagged>();
  ASSERT_NE(tagged, nullptr) << "an interface that is not a component";
  EXPECT_EQ(tagged->label(), "wheel 1");
  EXPECT_EQ(car.get_components<Tagged>().size(), 2u);
  EXPECT_EQ(car.get_component<Component>(), &car.transform()) << "the transform answers first";
  // Three means two wheels and one seat. The single lookup above returns the transform for the
  // same type, so the two forms differ on purpose.
  EXPECT_EQ(car.get_components<Component>().size(), 3u) << "the list leaves the transform out";

  w.scene.destroy(front);
  EXPECT_EQ(car.get_component<Wheel>(), &front) << "gone at the end of the frame, not before";
  w.run_frames(1);
  EXPECT_EQ(car.get_component<Wheel>(), &back);
  EXPECT_EQ(ids(), (std::vector<int>{2, 3}));
  // With the front wheel already gone, this removes the last Tagged component. The Seat that stays
  // on the car must not satisfy the lookup for Tagged below.
  w.scene.destroy(back);
  w.run_frames(1);
  EXPECT_EQ(car.get_component<Tagged>(), nullptr);
}

// The walk starts with two wheels and grows while it runs. The seat is added during the visit to
// wheel 1, lands behind wheel 2 and is still visited, which gives 1, 2, 3.
TEST(ComponentLookup, ForEachVisitsInOrderAndSeesWhatItAdds) {
  TestWorld w;
  GameObject& car = w.make("Car");
  car.add_component<Wheel>().id = 1;
  car.add_component<Wheel>().id = 2;
  std::vector<int> seen;
  car.for_each_component<Part>([&](Part& p) {
    seen.push_back(p.id);
    // The answer is discarded. The call matters because it makes the object look up a second type,
    // and so touch its cache, while the outer walk is under way.
    car.get_component<Seat>();  // another lookup on the same object while walking
    // The test on id keeps the walk finite: the new Seat is itself a Part and gets visited, but
    // with id 3 it adds nothing more. Its id is set before the walk reaches it.
    if (p.id == 1) car.add_component<Seat>().id = 3;
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// Table-driven: each case makes one change somewhere in a three-level hierarchy and states whether
// a watch on the lowest object should hear it.
TEST(TransformWatch, HearsEveryChangeThatCanMoveTheTransform) {
  struct Case {
    const char* label;
    // The lambdas capture nothing, so they convert to plain function pointers; all they need comes
    // in through the three parameters.
    void (*change)(GameObject& grandparent, GameObject& parent, GameObject& watched);
    bool heard;
  } cases[] = {
      {"own move",
       [](GameObject&, GameObject&, GameObject& g) {
         g.transform().translate({1, 0, 0});
       },
       true},
      {"parent turned",
       [](GameObject&, GameObject& p, GameObject&) {
         p.transform().rotate({0, 90, 0});
       },
       true},
      {"grandparent scaled",
       [](GameObject& gp, GameObject&, GameObject&) {
         gp.transform().set_local_scale({2, 2, 2});
       },
       true},
      {"reparented to the root",
       [](GameObject&, GameObject&, GameObject& g) { g.transform().set_parent(nullptr); }, true},
      {"layer changed", [](GameObject&, GameObject&, GameObject& g) { g.set_layer(8); }, true},
      {"layer set to what it is", [](GameObject&, GameObject&, GameObject& g) { g.set_layer(0); },
       false},
      {"sibling moved",
       [](GameObject&, GameObject& p, GameObject&) {
         // Child 0 is the Sibling object, since it is made under the parent before Watched.
         p.transform().child(0).translate({1, 0, 0});
       },
       false},
  };
  // A new world and counter for each case keep one case's dirty state and count from leaking into
  // the next.
  for (const Case& c : cases) {
    TestWorld w;
    GameObject& grandparent = w.make("Grandparent");
    GameObject& parent = w.make("Parent", &grandparent);
    w.make("Sibling", &parent);
    GameObject& watched = w.make("Watched", &parent, {0, 1, 0});
    Counter counter;
    counter.watch(watched.transform());
    watched.transform().position();  // read: everything clean
    c.change(grandparent, parent, watched);
    // Only heard or not heard is compared, since the table does not fix how many notifications one
    // change may cause.
    EXPECT_EQ(counter.changes > 0, c.heard) << c.label;
  }
}

TEST(TransformWatch, AMoveAboveADirtyParentStillReachesAWatchThatWasTold) {
  // Moving an ancestor twice before anyone reads the pose reaches the watched transform only the
  // first time; the watch has heard of it by then and reads the final pose later.
  TestWorld w;
  GameObject& grandparent = w.make("Grandparent");
  GameObject& parent = w.make("Parent", &grandparent);
  GameObject& watched = w.make("Watched", &parent, {0, 1, 0});
  Counter counter;
  counter.watch(watched.transform());
  // Reading the pose makes the transform clean. Without this read, the first move of the
  // grandparent might stop at an already dirty transform and go unheard.
  watched.transform().position();
  grandparent.transform().translate({1, 0, 0});
  EXPECT_EQ(counter.changes, 1);
  grandparent.transform().translate({1, 0, 0});
  // Two moves of 1 along x plus the local offset (0, 1, 0) give (2, 1, 0), so the second move
  // counts even if it was not announced. This read also cleans the chain again, which is why the
  // third move brings the count to 2.
  EXPECT_EQ(watched.transform().position(), Vec3(2, 1, 0));
  grandparent.transform().translate({1, 0, 0});
  EXPECT_EQ(counter.changes, 2) << "once read, the next move is heard again";

  GameObject& fresh = w.make("Fresh");  // never read: dirty from the start
  Counter fresh_counter;
  fresh_counter.watch(fresh.transform());
  fresh.transform().set_position({0, 2, 0});
  EXPECT_EQ(fresh_counter.changes, 1) << "a move of a transform nobody has read yet";
}

// Covers both orders of death: a watch destroyed while its transform lives, and a transform
// destroyed while its watch lives. Neither may leave the other with a dangling link.
TEST(TransformWatch, EitherSideMayGoFirst) {
  TestWorld w;
  GameObject& a = w.make("A");
  // Held by pointer so that it can be destroyed in the middle of the test, while the second watch
  // on the same transform stays registered.
  auto early = std::make_unique<Counter>();
  Counter late;
  early->watch(a.transform());
  late.watch(a.transform());
  early.reset();  // leaves the transform's list
  a.transform().translate({1, 0, 0});
  EXPECT_EQ(late.changes, 1);

  // A watch follows one transform at a time, so watching B drops A, and the next move of A leaves
  // the count at 1.
  late.watch(w.make("B").transform());  // moves to another transform
  a.transform().translate({1, 0, 0});
  EXPECT_EQ(late.changes, 1);
  w.scene.destroy(*w.scene.find("B"));
  w.run_frames(1);
  EXPECT_EQ(late.watched(), nullptr) << "the transform went first";
  // Calling unwatch with nothing left to watch must be harmless.
  late.unwatch();
}
