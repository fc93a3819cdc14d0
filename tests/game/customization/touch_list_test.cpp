#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/ui/ui_system.h"
#include "game/customization/page_order.h"
#include "game/customization/touch_list.h"
#include "game/customization/touch_list_dots.h"
#include "touch_fixture.h"

using namespace engine;
using game::TouchList;
using game::TouchListDots;

namespace {

constexpr Color kTransparentDot{1, 1, 1, 0.33f};
constexpr Color kPageColors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};

void expect_color(Color actual, Color expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

/// Hears the end of a drag right after the list (it sits after the list on the same object) and
/// notes what had happened by then.
class EndDragProbe : public Behaviour, public EndDragHandler {
 public:
  std::vector<int>* focus = nullptr;
  Ref<TouchListDots> dots;
  std::size_t focus_calls_at_end = 0;
  std::vector<Color> dots_at_end;
  void on_end_drag(const PointerEventData&) override {
    focus_calls_at_end = focus->size();
    dots_at_end.clear();
    for (const auto& image : dots->get_images()) dots_at_end.push_back(image->color);
  }
};

/// A swipe list in the middle of the screen: pages 400 units wide (pitch 425 with the default
/// gap) coloured red, green, blue, yellow by name order, and a row of dots near the bottom.
struct SwipeList : TouchWorld {
  RectTransform* list_rt = nullptr;
  TouchList* list = nullptr;
  TouchListDots* dots = nullptr;
  std::vector<GameObject*> dot_objects;
  std::vector<int> focus;

  explicit SwipeList(const std::vector<std::string>& page_names, int dot_count = 5) {
    list_rt = &box("List", {1080, 600});
    list_rt->game_object().get_component<Image>()->color = Color::clear();  // catches touches
    int i = 0;
    for (const std::string& name : page_names)
      box(name, {400, 300}, &list_rt->transform(), {0, 0}, true, kPageColors[i++ % 4]);
    RectTransform& row = box("Dots", {300, 40}, nullptr, {0, -800}, false);
    for (int d = 0; d < dot_count; ++d) {
      Image& dot = *box("Dot" + std::to_string(d), {20, 20}, &row.transform(),
                        {-100.0f + 50.0f * static_cast<float>(d), 0})
                        .game_object()
                        .get_component<Image>();
      dot.raycast_target = false;
      dot_objects.push_back(&dot.game_object());
    }
    dots = &row.game_object().add_component<TouchListDots>();
    list = &list_rt->game_object().add_component<TouchList>();
    list->listDots = dots;
    list->setFocusCallback([this](int index) { focus.push_back(index); });
  }

  /// Runs the first frame: the list builds itself.
  void begin() { w.run_frames(1); }
  /// Waits until any ease has certainly finished.
  void settle() { wait(3); }
  /// A quick swipe of 20 px to the left (one page towards higher indices), then settles.
  void flick_left() {
    grab(540);
    move(520);
    release(520);
    settle();
  }

  RectTransform& page(const std::string& name) {
    return *list_rt->transform().find_child(name)->game_object().get_component<RectTransform>();
  }
  float x(const std::string& name) { return page(name).anchored_position().x; }
  Vec3 scale(const std::string& name) { return page(name).transform().local_scale(); }
  Color color(const std::string& name) {
    return page(name).game_object().get_component<Image>()->color;
  }
  int sibling(const std::string& name) { return page(name).transform().sibling_index(); }
  std::vector<Color> dot_colors() {
    std::vector<Color> out;
    for (GameObject* d : dot_objects) out.push_back(d->get_component<Image>()->color);
    return out;
  }
  std::vector<bool> dot_active() {
    std::vector<bool> out;
    for (GameObject* d : dot_objects) out.push_back(d->active_self());
    return out;
  }
  /// The list rests on page `k`: position, focus, dots and state agree.
  void expect_rest_on(int k, int pitch = 425) {
    EXPECT_EQ(list->get_state(), TouchList::DragSTate::IDLE);
    EXPECT_EQ(list->get_currentElement_index(), k);
    EXPECT_FLOAT_EQ(list->get_slidePos(), static_cast<float>(k * pitch));
    for (std::size_t d = 0; d < dot_objects.size(); ++d) {
      if (!dot_objects[d]->active_self()) continue;
      expect_color(dot_colors()[d], static_cast<int>(d) == k ? Color::white() : kTransparentDot,
                   "dot " + std::to_string(d));
    }
  }
};

const std::vector<std::string> kFourPages = {"Page0", "Page1", "Page2", "Page3"};

}  // namespace

// -- page order

TEST(PageOrder, ComparesLikeTheCultureAwareComparison) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of compare(a, b)
  } cases[] = {
      {"Page10", "Page9", -1},  // digits are characters, not numbers
      {"Page1", "Page10", -1},  // a prefix sorts first
      {"Page", "Page1", -1},
      {"apple", "Banana", -1},  // case is ignored first ('B' has the smaller code)
      {"alpha", "Zeta", -1},
      {"Page1", "page2", -1},    // letters decide before case
      {"PAGE", "page1", -1},     // so does length
      {"page1", "Page1", -1},    // only then case: lower case first
      {"AbC", "ABc", -1},        // at the first position where the case differs
      {"Page9", "PageA", -1},    // digits before letters
      {"Page_1", "Page1", -1},   // punctuation before digits
      {"Page_1", "PageA", -1},   // and before letters, whatever the codes
      {"Page 1", "Page_1", -1},  // white space before punctuation
      {"Tier_1", "Tier-1", -1},  // punctuation in its own order
      {"Page1", "Page1", 0},
  };
  for (const auto& c : cases) {
    const int ab = game::compare_page_names(c.a, c.b);
    const int ba = game::compare_page_names(c.b, c.a);
    EXPECT_EQ((ab > 0) - (ab < 0), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ((ba > 0) - (ba < 0), -c.expected) << c.b << " vs " << c.a;
  }
}

// -- building the list

TEST(TouchList, InitSortsThePagesByNameAndReportsTheFirstPage) {
  SwipeList s({"Page2", "Hidden", "Page10", "Page1"});
  s.page("Hidden").game_object().set_active(false);  // not a page: its own flag is off
  s.page("Hidden").set_anchored_position({7, 7});
  s.begin();

  EXPECT_EQ(s.list->get_count(), 3);
  EXPECT_FLOAT_EQ(s.list->get_width(), 425);
  // Name order is Page1, Page10, Page2, and the children are moved into it.
  EXPECT_EQ(s.sibling("Page1"), 0);
  EXPECT_EQ(s.sibling("Page10"), 1);
  EXPECT_EQ(s.sibling("Page2"), 2);
  EXPECT_EQ(s.sibling("Hidden"), 3);
  EXPECT_FLOAT_EQ(s.x("Page1"), 0);
  EXPECT_FLOAT_EQ(s.x("Page10"), 425);
  EXPECT_FLOAT_EQ(s.x("Page2"), 850);
  EXPECT_FLOAT_EQ(s.x("Hidden"), 7);  // left alone
  EXPECT_EQ(s.focus, std::vector<int>{0});
  EXPECT_EQ(s.dot_active(), (std::vector<bool>{true, true, true, false, false}));
  s.expect_rest_on(0);

  s.w.run_frames(30);
  EXPECT_EQ(s.focus, std::vector<int>{0});  // idle frames report nothing
}

TEST(TouchList, AListWithoutPagesIgnoresTouches) {
  SwipeList s({"Only"});
  s.page("Only").game_object().set_active(false);
  s.begin();
  EXPECT_EQ(s.list->get_count(), 0);
  EXPECT_EQ(s.dot_active(), std::vector<bool>(5, false));
  s.grab(540);
  s.move(300);
  s.release(300);
  s.settle();
  EXPECT_TRUE(s.focus.empty());
  EXPECT_EQ(s.list->get_state(), TouchList::DragSTate::IDLE);
}

// -- choosing the page on release

TEST(TouchList, ReleaseChoosesThePageBySpeedDistanceAndLastMovement) {
  struct Case {
    const char* name;
    std::vector<float> moves;  // finger x after the drag began at 540
    float hold;                // seconds held still before the last move (0: a quick drag)
    int expected;
  } cases[] = {
      {"slow drag within the page, gentle last step: back", {440, 430}, 0.4f, 1},
      {"slow drag, last step of exactly 30 is not fast: back", {440, 410}, 0.4f, 1},
      {"slow drag, fast last step left: next page", {440, 400}, 0.4f, 2},
      {"slow drag, fast last step right: previous page", {640, 680}, 0.4f, 0},
      {"slow drag left, fast last step back right: previous page", {440, 480}, 0.4f, 0},
      {"quick short flick left: next page", {520}, 0, 2},
      {"quick short flick right: previous page", {560}, 0, 0},
      {"slow drag past half a pitch: nearest page", {400, 300}, 0.4f, 2},
      {"quick drag past half a pitch left: nearest page, not one more", {300}, 0, 2},
      {"quick drag past half a pitch right: nearest page", {800}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwipeList s(kFourPages);
    s.begin();
    s.flick_left();
    s.expect_rest_on(1);
    ASSERT_EQ(s.focus, (std::vector<int>{0, 1}));

    s.grab(540);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      if (i + 1 == c.moves.size() && c.hold > 0) s.wait(c.hold);
      s.move(c.moves[i]);
    }
    s.release(c.moves.back());
    s.settle();
    s.expect_rest_on(c.expected);
    EXPECT_FLOAT_EQ(s.x("Page" + std::to_string(c.expected)), 0);
    std::vector<int> expected_focus{0, 1};
    if (c.expected != 1) expected_focus.push_back(c.expected);
    EXPECT_EQ(s.focus, expected_focus);
  }
}

TEST(TouchList, AQuickDragWithNoSidewaysLastMovementGoesTowardsPageZero) {
  for (const int start : {1, 0}) {
    SCOPED_TRACE("start on page " + std::to_string(start));
    SwipeList s(kFourPages);
    s.begin();
    if (start == 1) s.flick_left();
    s.grab(540);
    s.move({540, 990});  // straight up: the last sideways movement is 0, counted as +
    EXPECT_FLOAT_EQ(s.list->get_dragDelta(), 0);
    s.release({540, 990});
    s.settle();
    s.expect_rest_on(0);
  }
}

TEST(TouchList, TheEaseClosesAFixedShareOfTheRemainingDistanceEachFrame) {
  SwipeList s(kFourPages);
  s.begin();
  s.grab(540);
  s.move(520);
  s.release(520);  // drag end, then this frame's snap step
  // 20 units towards page 1 at 425, then one step of 1/6 of the way.
  const float after_first = 20 + (425 - 20) / 6.0f;
  EXPECT_NEAR(s.list->get_slidePos(), after_first, 1e-3f);
  EXPECT_EQ(s.list->get_state(), TouchList::DragSTate::SNAP);
  float previous_gap = 425 - after_first;
  for (int f = 0; f < 20; ++f) {
    s.w.run_frames(1);
    const float gap = 425 - s.list->get_slidePos();
    EXPECT_NEAR(gap, previous_gap * 5 / 6, 1e-2f) << "frame " << f;
    previous_gap = gap;
  }
  s.settle();
  s.expect_rest_on(1);
  EXPECT_FLOAT_EQ(s.x("Page1"), 0);
  EXPECT_FLOAT_EQ(s.x("Page0"), -425);
}

// -- rubber band and ends

TEST(TouchList, OvershootAtEitherEndMovesAtAQuarterAndEasesBack) {
  struct Case {
    const char* name;
    int end_page;
    float outward;  // finger direction past that end: +1 right, -1 left
    bool quick;
  } cases[] = {
      {"first page, slow", 0, +1, false},
      {"first page, quick flick", 0, +1, true},
      {"last page, slow", 3, -1, false},
      {"last page, quick flick", 3, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwipeList s(kFourPages);
    s.begin();
    for (int k = 0; k < c.end_page; ++k) s.flick_left();
    const std::string end = "Page" + std::to_string(c.end_page);
    const float rest = static_cast<float>(c.end_page * 425);
    const std::size_t calls = s.focus.size();

    s.grab(540);
    s.move(540 + 200 * c.outward);
    EXPECT_NEAR(s.list->get_slidePos(), rest - 50 * c.outward, 1e-3f);
    EXPECT_NEAR(s.x(end), 50 * c.outward, 1e-3f);  // 200 px of finger, 50 units of page
    s.move(540 + 240 * c.outward);
    EXPECT_NEAR(s.x(end), 60 * c.outward, 1e-3f);
    if (!c.quick) {
      s.wait(0.4f);
      s.move(540 + 241 * c.outward);
    }
    s.release(540 + (c.quick ? 240 : 241) * c.outward);
    float previous = std::abs(s.list->get_slidePos() - rest);
    for (int f = 0; f < 30; ++f) {
      s.w.run_frames(1);
      const float now = std::abs(s.list->get_slidePos() - rest);
      EXPECT_LE(now, previous);  // straight back, no swing past the end
      previous = now;
    }
    s.settle();
    s.expect_rest_on(c.end_page);
    EXPECT_FLOAT_EQ(s.x(end), 0);
    EXPECT_EQ(s.focus.size(), calls);  // still the same page: nothing reported
  }
}

TEST(TouchList, AOnePageListHasNoDotsAndAlwaysEasesBack) {
  struct Case {
    const char* name;
    std::vector<float> moves;
    float hold;
  } cases[] = {
      {"quick flick left", {520}, 0},
      {"quick flick right", {560}, 0},
      {"slow drag left, gentle end", {240, 235}, 0.4f},
      {"slow drag right, fast end", {800, 850}, 0.4f},
      {"long drag left", {100}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SwipeList s({"Only"});
    s.begin();
    EXPECT_EQ(s.dot_active(), std::vector<bool>(5, false));
    s.grab(540);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      if (i + 1 == c.moves.size() && c.hold > 0) s.wait(c.hold);
      s.move(c.moves[i]);
    }
    // Both directions are past an end: a quarter of the finger's way.
    EXPECT_NEAR(s.list->get_slidePos(), (540 - c.moves.back()) * 0.25f, 1e-3f);
    s.release(c.moves.back());
    s.settle();
    s.expect_rest_on(0);
    EXPECT_FLOAT_EQ(s.x("Only"), 0);
    EXPECT_EQ(s.focus, std::vector<int>{0});
  }
}

// -- focus reporting

TEST(TouchList, DotsChangeAtDragEndAndTheFocusIsReportedOnceAfterIt) {
  SwipeList s(kFourPages);
  EndDragProbe& probe = s.list_rt->game_object().add_component<EndDragProbe>();
  probe.focus = &s.focus;
  probe.dots = s.dots;
  s.begin();
  ASSERT_EQ(s.focus, std::vector<int>{0});

  s.grab(540);
  s.move(300);  // over page 1 now, but nothing is decided during the drag
  s.wait(0.2f);
  EXPECT_EQ(s.focus, std::vector<int>{0});
  expect_color(s.dot_colors()[0], Color::white(), "dot 0 during the drag");

  s.release(300);
  // At drag end the dots already show page 1 and the callback has not run yet ...
  EXPECT_EQ(probe.focus_calls_at_end, 1u);
  ASSERT_EQ(probe.dots_at_end.size(), 5u);  // all five were active when collected
  expect_color(probe.dots_at_end[0], kTransparentDot, "dot 0 at drag end");
  expect_color(probe.dots_at_end[1], Color::white(), "dot 1 at drag end");
  // ... it runs in the layout pass of the snap step that follows in the same frame.
  EXPECT_EQ(s.focus, (std::vector<int>{0, 1}));
  EXPECT_EQ(s.list->get_state(), TouchList::DragSTate::SNAP);

  s.settle();  // many more layout passes on the way, no repeat
  EXPECT_EQ(s.focus, (std::vector<int>{0, 1}));

  // A drag that ends on the focused page reports nothing.
  s.grab(540);
  s.move(500);
  s.wait(0.4f);
  s.move(495);
  s.release(495);
  s.settle();
  s.expect_rest_on(1);
  EXPECT_EQ(s.focus, (std::vector<int>{0, 1}));

  s.flick_left();
  EXPECT_EQ(s.focus, (std::vector<int>{0, 1, 2}));
}

TEST(TouchList, ADragReleasedExactlyOnAPageStillReportsIt) {
  SwipeList s(kFourPages);
  s.begin();
  s.grab(540);
  s.wait(0.4f);
  s.move(115);  // exactly one pitch: the drag's own layout pass is already at the target
  EXPECT_FLOAT_EQ(s.list->get_slidePos(), 425);
  s.release(115);
  s.settle();
  s.expect_rest_on(1);
  EXPECT_EQ(s.focus, (std::vector<int>{0, 1}));
}

TEST(TouchList, ANewDragStopsTheEaseWhereItIs) {
  SwipeList s(kFourPages);
  s.begin();
  s.grab(540);
  s.move(520);
  s.release(520);
  s.w.run_frames(3);
  s.grab(600);  // the ease runs on during the press frame, then the drag takes over
  const float held = s.list->get_slidePos();
  EXPECT_GT(held, 20);
  EXPECT_LT(held, 425);
  EXPECT_EQ(s.list->get_state(), TouchList::DragSTate::DRAG);
  s.wait(0.5f);
  EXPECT_FLOAT_EQ(s.list->get_slidePos(), held);
  s.move(580);
  EXPECT_FLOAT_EQ(s.list->get_slidePos(), held + 20);
}

// -- layouts

TEST(TouchList, FullLayoutPlacesThePagesSideBySideAtFullSize) {
  SwipeList s(kFourPages);
  s.list->gap = 50;
  s.list->reset_sibling_index = true;
  s.begin();
  s.flick_left();
  s.flick_left();
  s.expect_rest_on(2, 450);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Page" + std::to_string(i);
    EXPECT_FLOAT_EQ(s.x(name), 450.0f * static_cast<float>(i - 2)) << name;
    EXPECT_TRUE(approx(s.scale(name), {1, 1, 1})) << name;
    expect_color(s.color(name), kPageColors[i], name);  // FULL never tints
  }
  EXPECT_EQ(s.sibling("Page2"), 3);  // the centred page is drawn last
}

TEST(TouchList, HalfLayoutShrinksAndDarkensByDistanceFromTheCentre) {
  const Color red = kPageColors[0], green = kPageColors[1];
  for (const bool reset : {true, false}) {
    SCOPED_TRACE(reset ? "with reset_sibling_index" : "without reset_sibling_index");
    SwipeList s({"Page0", "Page1", "Page2"});
    s.list->listType = TouchList::ListType::HALF;
    s.list->reset_sibling_index = reset;
    s.begin();

    // On page 0 with three pages: one pitch away fpos is 5/6, two pitches 2/3.
    EXPECT_NEAR(s.x("Page1"), 425 * (5 / 6.0f) * 0.5f, 1e-3f);
    EXPECT_NEAR(s.x("Page2"), 850 * (2 / 3.0f) * 0.5f, 1e-3f);
    EXPECT_NEAR(s.scale("Page1").x, 0.908333f, 1e-5f);
    EXPECT_NEAR(s.scale("Page2").y, 0.866667f, 1e-5f);
    expect_color(s.color("Page1"), {0.041667f, 0.875f, 0.041667f, 1}, "Page1 on page 0");
    expect_color(s.color("Page2"), {0.083333f, 0.083333f, 0.75f, 1}, "Page2 on page 0");
    EXPECT_FLOAT_EQ(s.x("Page0"), 0);
    expect_color(s.color("Page0"), red, "Page0 on page 0");
    if (reset) {
      EXPECT_TRUE(approx(s.scale("Page0"), {1, 1, 1}));  // the focused page at full size, on top
      EXPECT_EQ(s.sibling("Page2"), 0);
      EXPECT_EQ(s.sibling("Page1"), 1);
      EXPECT_EQ(s.sibling("Page0"), 2);
    } else {
      EXPECT_TRUE(approx(s.scale("Page0"), Vec3(0.95f)));  // 0.25 + 0.7: no pass restores it
      EXPECT_EQ(s.sibling("Page0"), 0);
      EXPECT_EQ(s.sibling("Page2"), 2);
    }

    // Mid-drag, 100 units towards page 1: no page is exactly at the centre.
    s.grab(540);
    s.move(440);
    const float near = 1 - 100 / 2550.0f, next = 1 - 325 / 2550.0f;
    EXPECT_NEAR(s.x("Page1"), 325 * next * 0.5f, 1e-3f);
    expect_color(s.color("Page1"), lerp(green, {0.25f, 0.25f, 0.25f, 1}, 1 - next), "Page1");
    if (reset) {
      // The page nearest the centre keeps its own colour and full size throughout.
      expect_color(s.color("Page0"), red, "Page0 mid-drag");
      EXPECT_TRUE(approx(s.scale("Page0"), {1, 1, 1}));
    } else {
      expect_color(s.color("Page0"), lerp(red, {0.25f, 0.25f, 0.25f, 1}, 1 - near), "Page0");
      EXPECT_NEAR(s.scale("Page0").x, 0.25f * near + 0.7f, 1e-5f);
    }
    s.release(440);  // a quick swipe: on to page 1
    s.settle();
    s.expect_rest_on(1);
    EXPECT_NEAR(s.x("Page0"), -425 * (5 / 6.0f) * 0.5f, 1e-3f);
    EXPECT_NEAR(s.x("Page2"), 425 * (5 / 6.0f) * 0.5f, 1e-3f);
    expect_color(s.color("Page0"), {0.875f, 0.041667f, 0.041667f, 1}, "Page0 on page 1");
    expect_color(s.color("Page2"), {0.041667f, 0.041667f, 0.875f, 1}, "Page2 on page 1");
    expect_color(s.color("Page1"), green, "Page1 on page 1");
    if (reset) {
      EXPECT_TRUE(approx(s.scale("Page1"), {1, 1, 1}));
      EXPECT_EQ(s.sibling("Page1"), 2);
      // Drawn on top, the focused page takes a touch where it overlaps its neighbours.
      s.w.scene.service<UISystem>().layout();
      EXPECT_EQ(s.w.scene.service<UISystem>().raycast({540 - 195, 960}),
                &s.page("Page1").game_object());
    } else {
      EXPECT_TRUE(approx(s.scale("Page1"), Vec3(0.95f)));
      EXPECT_EQ(s.sibling("Page1"), 1);
    }
  }
}

TEST(TouchList, PointerPixelsAreConvertedToCanvasUnits) {
  struct Case {
    float last_step_px;
    int expected;
  } cases[] = {{50, 0}, {70, 1}};  // 25 and 35 units: only the second is a fast movement
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_step_px);
    SwipeList s(kFourPages);
    s.canvas.set_scale_factor(2);
    s.begin();
    s.grab(540);
    s.move(340);
    EXPECT_FLOAT_EQ(s.list->get_slidePos(), 100);  // 200 px at 2 px per unit
    EXPECT_FLOAT_EQ(s.x("Page0"), -100);
    s.wait(0.4f);
    s.move(340 - c.last_step_px);
    s.release(340 - c.last_step_px);
    s.settle();
    s.expect_rest_on(c.expected);
  }
}

// -- dots

TEST(TouchListDots, ShowOneDotPerPageAndHighlightTheFocusedOne) {
  struct Case {
    int pages;
    int dots;
    std::vector<bool> active;
  } cases[] = {
      {3, 5, {true, true, true, false, false}},  // dots beyond the page count are hidden
      {3, 2, {true, true}},                      // the third page has no dot
      {1, 3, {false, false, false}},             // a single page shows none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages, " + std::to_string(c.dots) + " dots");
    std::vector<std::string> names;
    for (int i = 0; i < c.pages; ++i) names.push_back("Page" + std::to_string(i));
    SwipeList s(names, c.dots);
    s.begin();
    EXPECT_EQ(s.dot_active(), c.active);
    for (int k = 0; k < c.pages; ++k) {
      if (k > 0) s.flick_left();
      for (int d = 0; d < c.dots; ++d)
        expect_color(s.dot_colors()[static_cast<std::size_t>(d)],
                     d == k ? Color::white() : kTransparentDot,
                     "dot " + std::to_string(d) + " on page " + std::to_string(k));
    }
    EXPECT_EQ(s.dot_active(), c.active);  // highlighting never changes the active flags
  }
}

TEST(TouchListDots, ADotSwitchedOffInTheSceneIsNotPartOfTheRow) {
  SwipeList s({"Page0", "Page1", "Page2"}, 3);
  s.dot_objects[1]->set_active(false);
  s.begin();
  ASSERT_EQ(s.dots->get_images().size(), 2u);
  EXPECT_EQ(s.dots->get_images()[1]->game_object().name(), "Dot2");
  EXPECT_EQ(s.dot_active(), (std::vector<bool>{true, false, true}));
  s.flick_left();
  expect_color(s.dot_colors()[0], kTransparentDot, "Dot0");
  expect_color(s.dot_colors()[2], Color::white(), "Dot2 stands for page 1");
}
