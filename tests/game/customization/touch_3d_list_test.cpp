/*
 * Drives a ring-shaped touch list with simulated fingers and checks where its elements stand, how
 * they look and which one ends up in front. Each test builds a `Carousel`, calls `begin()` so that
 * the list places its elements, then sends presses, moves and releases, each of which costs a
 * frame. One step of the ring equals 400 px of finger travel, and moving left raises `slidePos`.
 * Results are read from the list's getters and from the elements' position, scale, colour and
 * sibling order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "game/customization/touch_3d_list.h"
#include "touch_fixture.h"

using namespace engine;
using game::Touch3dList;

namespace {

// Differs from the white that `box` gives each image, so finding this colour on an element shows
// that the list tinted it.
constexpr Color kFade{0.5f, 0.5f, 0.5f, 1};

/// A carousel 900 x 600 units in the middle of the screen (an ellipse of half axes 300 and 200)
/// with elements "Item0" ... named in the given order of creation.
struct Carousel : TouchWorld {
  // This pointer and `list` refer into the scene held by this object's own `w` and must not be
  // used after it is gone.
  RectTransform* rt = nullptr;
  Touch3dList* list = nullptr;

  // The children and `fadeColor` are set up before any frame runs. A test may still add elements
  // or change fields afterwards, as long as it does so before `begin()`.
  explicit Carousel(const std::vector<std::string>& names) {
    rt = &box("Carousel", {900, 600});
    rt->game_object().get_component<Image>()->color = Color::clear();  // catches touches
    for (const std::string& name : names) box(name, {200, 200}, &rt->transform());
    list = &rt->game_object().add_component<Touch3dList>();
    list->fadeColor = kFade;
  }
  static Carousel of(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("Item" + std::to_string(i));
    // Returned as a temporary, so it is built directly in the caller's variable. A copy would be
    // wrong: the `input` and `canvas` references and the raw pointers would still refer to the
    // source object's world.
    return Carousel(names);
  }

  void begin() { w.run_frames(1); }
  void settle() { wait(2); }
  /// Finger 0 goes down at `from`, then moves `steps` times by `step_px`, one frame each;
  /// `hold` seconds pass before the last move.
  void drag(float from, float step_px, int steps, float hold = 0) {
    press(from);
    float x = from;
    for (int i = 0; i < steps; ++i) {
      // The pause makes the drag slow by its total time while leaving the last movement intact.
      // With a single step it falls between the press and that one move.
      if (i + 1 == steps && hold > 0) wait(hold);
      x += step_px;
      move(x);
    }
    release(x);
  }
  /// A quick 40 px swipe (a tenth of a step) in `direction` (-1 left, +1 right), then settles.
  void flick(float direction) {
    drag(540, 40 * direction, 1);
    settle();
  }

  RectTransform& item(const std::string& name) {
    // The element must exist, because the result of `find` is dereferenced unchecked.
    return *w.scene.find("Canvas/Carousel/" + name)->get_component<RectTransform>();
  }
  Vec2 pos(const std::string& name) { return item(name).anchored_position(); }
  float scale(const std::string& name) { return item(name).transform().local_scale().x; }
  Color color(const std::string& name) {
    return item(name).game_object().get_component<Image>()->color;
  }
  /// The element drawn last (the front one).
  std::string front() {
    return rt->transform().child(rt->transform().child_count() - 1).game_object().name();
  }
};

void expect_pos(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

}  // namespace

// The elements are created out of order to show that names, not creation order, decide the places.
// With four of them, one step is a quarter turn.
TEST(Touch3dList, ElementsStandOnAnEllipseWithTheFirstNameInFront) {
  Carousel c({"Item2", "Item0", "Item3", "Item1"});
  c.begin();
  ASSERT_EQ(c.list->get_count(), 4);
  struct Expect {
    const char* name;
    Vec2 pos;
    float scale;
    Color color;
    int sibling;
  } expected[] = {
      {"Item0", {0, -200}, 1, Color::white(), 3},  // front: bottom centre, full size, white
      {"Item1", {300, 0}, 0.8f, kFade, -1},        // a quarter turn ahead: on the right
      {"Item2", {0, 200}, 0.7f, kFade, 0},         // back: top centre, drawn first
      {"Item3", {-300, 0}, 0.8f, kFade, -1},
  };
  for (const auto& e : expected) {
    expect_pos(c.pos(e.name), e.pos, e.name);
    EXPECT_NEAR(c.scale(e.name), e.scale, 1e-5f) << e.name;
    EXPECT_EQ(c.color(e.name), e.color) << e.name;
    // A sibling of -1 means unchecked: the two side elements stand at the same height, so the test
    // does not fix which is drawn first.
    if (e.sibling >= 0) {
      EXPECT_EQ(c.item(e.name).transform().sibling_index(), e.sibling) << e.name;
    }
  }
}

// With five elements, `slidePos` -1 puts index 4 in front, since -1 and 4 are one full turn apart.
TEST(Touch3dList, AQuickFlickTurnsExactlyOneStepInItsDirection) {
  struct Case {
    float direction;
    int target;
    const char* front;
  } cases[] = {
      {-1, 1, "Item1"},   // finger to the left: the next element comes to the front
      {+1, -1, "Item4"},  // to the right: the previous one, wrapping past the first
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.front);
    Carousel c = Carousel::of(5);
    c.begin();
    c.flick(k.direction);
    EXPECT_EQ(c.list->get_state(), Touch3dList::DragSTate::IDLE);
    EXPECT_FLOAT_EQ(c.list->get_slidePos(), static_cast<float>(k.target));
    EXPECT_EQ(c.front(), k.front);
    expect_pos(c.pos(k.front), {0, -200}, k.front);
    EXPECT_EQ(c.color(k.front), Color::white());
  }
}

TEST(Touch3dList, ReleaseSettlesOnTheNearestWholePositionUnlessFlicked) {
  struct Case {
    const char* name;
    float step_px;  // per move: 40 px is a tenth of a step
    int moves;
    float hold;
    int target;
  } cases[] = {
      {"slow, 0.4 left: back", -40, 4, 0.4f, 0},
      {"slow, 0.6 left: nearest", -40, 6, 0.4f, 1},
      {"slow, 0.6 right: nearest", 40, 6, 0.4f, -1},
      {"quick, 0.4 left: one step", -40, 4, 0, 1},
      {"quick, 0.4 right: one step", 40, 4, 0, -1},
      {"quick, 0.6 left: nearest, not one more", -40, 6, 0, 1},
      {"quick, 1.4 left: nearest", -80, 7, 0, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Carousel c = Carousel::of(5);
    c.begin();
    // Centres the travel on x = 540: six moves of -40 px run from 660 to 420. Even the longest
    // case, 820 to 260, stays inside the 900-unit carousel.
    c.drag(540 - k.step_px * static_cast<float>(k.moves) / 2, k.step_px, k.moves, k.hold);
    EXPECT_EQ(c.list->get_state(), Touch3dList::DragSTate::SNAP);
    // The target is already chosen in the release frame, while the ease towards it is still
    // running.
    EXPECT_EQ(c.list->get_slideTargetPos(), k.target);
    c.settle();
    EXPECT_EQ(c.list->get_state(), Touch3dList::DragSTate::IDLE);
    EXPECT_FLOAT_EQ(c.list->get_slidePos(), static_cast<float>(k.target));
  }
}

// At 400 px per step, -80 px gives exactly the limit of 0.2. Moves of -200 px (0.5) and 300 px
// (-0.75) are cut to 0.2 and -0.2.
TEST(Touch3dList, OneDragEventTurnsAtMostAFifthOfAStep) {
  struct Case {
    float px;
    float turn;
  } cases[] = {{-40, 0.1f}, {-80, 0.2f}, {-200, 0.2f}, {300, -0.2f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.px);
    Carousel c = Carousel::of(5);
    c.begin();
    c.press(540);
    c.move(540 + k.px);  // the drag begins and turns in this one event
    EXPECT_NEAR(c.list->get_slidePos(), k.turn, 1e-6f);
    // `dragDelta` follows the finger's sign, so it is the opposite of the change in `slidePos`.
    EXPECT_NEAR(c.list->get_dragDelta(), -k.turn, 1e-6f);
    EXPECT_EQ(c.list->get_state(), Touch3dList::DragSTate::DRAG);
  }
}

TEST(Touch3dList, AfterCountStepsTheStartingElementIsInFrontAgain) {
  for (const float direction : {-1.0f, 1.0f}) {
    SCOPED_TRACE(direction);
    Carousel c = Carousel::of(3);
    c.begin();
    std::vector<Vec2> start;
    for (int i = 0; i < 3; ++i) start.push_back(c.pos("Item" + std::to_string(i)));
    std::vector<std::string> fronts;
    for (int k = 0; k < 3; ++k) {
      c.flick(direction);
      fronts.push_back(c.front());
    }
    const std::vector<std::string> expected =
        direction < 0 ? std::vector<std::string>{"Item1", "Item2", "Item0"}
                      : std::vector<std::string>{"Item2", "Item1", "Item0"};
    EXPECT_EQ(fronts, expected);
    // `slidePos` keeps counting across full turns instead of wrapping to 0; only the element index
    // wraps.
    EXPECT_FLOAT_EQ(c.list->get_slidePos(), direction < 0 ? 3.0f : -3.0f);
    for (int i = 0; i < 3; ++i) {
      const std::string name = "Item" + std::to_string(i);
      expect_pos(c.pos(name), start[static_cast<std::size_t>(i)], name);
    }
    EXPECT_EQ(c.color("Item0"), Color::white());
    EXPECT_NEAR(c.scale("Item0"), 1, 1e-6f);
  }
}

TEST(Touch3dList, ADragDuringTheEaseTakesOverFromWhereItIs) {
  Carousel c = Carousel::of(5);
  c.begin();
  c.drag(540, -40, 1);  // flick towards 1
  c.w.run_frames(2);
  const float mid = c.list->get_slidePos();
  // The flick alone turned 0.1, so a larger value proves that the ease has started, and one below
  // 1 that it has not finished.
  ASSERT_GT(mid, 0.1f);
  ASSERT_LT(mid, 1);
  c.press(540);  // the ease goes on until the finger moves
  const float at_press = c.list->get_slidePos();
  EXPECT_GT(at_press, mid);
  c.move(520);
  EXPECT_EQ(c.list->get_state(), Touch3dList::DragSTate::DRAG);
  // 20 px is 0.05 of a step, added to the position reached in the press frame; the ease adds
  // nothing in this frame.
  EXPECT_NEAR(c.list->get_slidePos(), at_press + 0.05f, 1e-5f);
  c.wait(0.5f);
  EXPECT_NEAR(c.list->get_slidePos(), at_press + 0.05f, 1e-5f);  // held still: no ease
  c.release(520);                                                // slow, ends nearest 1
  c.settle();
  EXPECT_FLOAT_EQ(c.list->get_slidePos(), 1);
}

TEST(Touch3dList, SetFrontTargetRecordsTheFrontElementWithoutMoving) {
  Carousel c = Carousel::of(5);
  c.begin();
  c.flick(+1);
  c.flick(+1);  // slidePos -2: element 3 in front
  ASSERT_EQ(c.front(), "Item3");
  EXPECT_TRUE(c.list->call_method("setFrontTarget"));
  // `slidePos` is -2 but the target becomes the wrapped index, -2 + 5 = 3. The state stays IDLE,
  // so the list does not ease across that five-step difference.
  EXPECT_EQ(c.list->get_slideTargetPos(), 3);
  EXPECT_EQ(c.list->get_indexOfFrontElem(), 3);
  c.w.run_frames(10);
  EXPECT_EQ(c.list->get_state(), Touch3dList::DragSTate::IDLE);
  EXPECT_FLOAT_EQ(c.list->get_slidePos(), -2);
}

TEST(Touch3dList, AnElementWithoutAnImageIsStillPlaced) {
  Carousel c({"Item1", "Item2"});
  // Added after the list component but before the first frame, and still counted as an element.
  // Don't call `color("Item0")` in this test, as that helper dereferences the missing image.
  RectTransform& bare = c.box("Item0", {200, 200}, &c.rt->transform(), {0, 0}, false);
  c.begin();
  EXPECT_EQ(c.front(), "Item0");
  expect_pos(bare.anchored_position(), {0, -200}, "Item0");
  EXPECT_NEAR(bare.transform().local_scale().x, 1, 1e-6f);
  c.flick(-1);
  EXPECT_EQ(c.front(), "Item1");
  EXPECT_EQ(c.color("Item1"), Color::white());
  EXPECT_EQ(c.color("Item2"), kFade);
}
