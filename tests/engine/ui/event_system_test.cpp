/*
 * Checks how pointer input becomes handler calls on UI objects, by comparing an ordered journal of
 * strings with the sequence expected. Tests place named rectangles on the canvas of a fresh
 * UIWorld and feed it presses, moves and releases, either queued through u.input or through the
 * u.press, u.move and u.release shortcuts. Handlers on different objects append to the one journal
 * in UIWorld, so the order of entries between objects is part of what is asserted. Recorder
 * entries end in the pointer id, and its drag entries add the movement since the previous event;
 * the handler classes defined here write plainer text.
 */
#include <gtest/gtest.h>

#include "engine/platform/app.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas_group.h"
#include "ui_fixture.h"

using namespace engine;
using V = std::vector<std::string>;

namespace {
/// Records, in update(), how many events the journal held: events must come before update.
class UpdateProbe : public Behaviour {
 public:
  // Must be set before the first frame runs, since update() dereferences it unchecked.
  std::vector<std::string>* journal = nullptr;
  // Overwritten on every update, so it holds the journal size at the latest frame, not a running
  // total.
  std::size_t seen_in_update = 0;
  void update() override { seen_in_update = journal->size(); }
};

/// A list: drag handlers only.
class DragOnly : public Behaviour,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler {
 public:
  std::vector<std::string>* journal = nullptr;
  void on_begin_drag(const PointerEventData&) override { journal->push_back("List begin"); }
  void on_drag(const PointerEventData&) override { journal->push_back("List drag"); }
  void on_end_drag(const PointerEventData&) override { journal->push_back("List end"); }
};

/// A tile: press, release and click only.
class PressOnly : public Behaviour,
                  public PointerDownHandler,
                  public PointerUpHandler,
                  public PointerClickHandler {
 public:
  std::vector<std::string>* journal = nullptr;
  void on_pointer_down(const PointerEventData&) override {
    journal->push_back(game_object().name() + " down");
  }
  void on_pointer_up(const PointerEventData&) override {
    journal->push_back(game_object().name() + " up");
  }
  void on_pointer_click(const PointerEventData&) override {
    journal->push_back(game_object().name() + " click");
  }
};

/// Hides its own object when pressed.
class HideOnDown : public Behaviour, public PointerDownHandler, public DragHandler {
 public:
  int drags = 0;
  // Deactivates the object from inside the handler call, while the press is still being
  // dispatched.
  void on_pointer_down(const PointerEventData&) override { game_object().set_active(false); }
  void on_drag(const PointerEventData&) override { ++drags; }
};
}  // namespace

// Press and release are both queued between two frames, so a single tick must deliver down, up and
// click in that order. The probe's count of 3 shows when they came: had update() run before the
// event step, it would have seen 0.
TEST(EventSystem, InjectedEventsArriveInTheEventStepOfTheNextTick) {
  UIWorld u;
  u.recorder("Pad", {100, 100, 200, 200});
  auto& probe = u.w.make("Probe").add_component<UpdateProbe>();
  probe.journal = &u.journal;
  u.w.run_frames(1);
  u.input.press({150, 150});
  u.input.release({150, 150});
  EXPECT_TRUE(u.journal.empty()) << "nothing is delivered before the frame runs";
  u.w.run_frames(1);
  EXPECT_EQ(u.journal, (V{"Pad down 0", "Pad up 0", "Pad click 0"}));
  EXPECT_EQ(probe.seen_in_update, 3u) << "update() of the same frame sees the events";
  u.w.run_frames(1);
  EXPECT_EQ(u.journal.size(), 3u) << "events are delivered once";
}

// Each case starts from the same two rectangles, changes the scene in one way and presses at (120,
// 120), which lies in both: Bottom spans 0 to 300 and Top 100 to 400 on each axis. The journal
// tells who took the press, and the raycast queries must then name the same object.
TEST(EventSystem, TheTopMostTargetInDrawOrderTakesThePress) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas capture nothing, so a case reaches the world only
    // through its arguments.
    void (*change)(UIWorld&, GameObject& top);
    const char* expected;
  } cases[] = {
      {"later sibling on top", [](UIWorld&, GameObject&) {}, "Top down 0"},
      {"moved to first sibling",
       [](UIWorld&, GameObject& top) { top.transform().set_as_first_sibling(); }, "Bottom down 0"},
      {"inactive skipped", [](UIWorld&, GameObject& top) { top.set_active(false); },
       "Bottom down 0"},
      {"disabled image skipped",
       [](UIWorld&, GameObject& top) { top.get_component<Image>()->set_enabled(false); },
       "Bottom down 0"},
      {"not a raycast target",
       [](UIWorld&, GameObject& top) { top.get_component<Image>()->raycast_target = false; },
       "Bottom down 0"},
      {"group that lets touches through",
       [](UIWorld&, GameObject& top) { top.add_component<CanvasGroup>().blocks_raycasts = false; },
       "Bottom down 0"},
      {"group that only stops interaction still blocks",
       [](UIWorld&, GameObject& top) { top.add_component<CanvasGroup>().interactable = false; },
       "Top down 0"},
      {"invisible (alpha 0) still blocks",
       [](UIWorld&, GameObject& top) { top.get_component<Image>()->color.a = 0; }, "Top down 0"},
      {"child of the earlier sibling stays below",
       [](UIWorld& u, GameObject& top) {
         // BottomChild is created after Top but belongs to Bottom's subtree, and Over is added
         // last as a later sibling of Bottom. With Top inactive, the point is covered by Bottom,
         // BottomChild and Over, and the later sibling wins over the whole earlier subtree.
         top.set_active(false);
         u.recorder("BottomChild", {100, 100, 100, 100}, u.w.scene.find("Canvas/Bottom"));
         u.recorder("Over", {0, 0, 300, 300});
       },
       "Over down 0"},
  };
  for (const auto& c : cases) {
    UIWorld u;
    u.recorder("Bottom", {0, 0, 300, 300});
    GameObject& top = u.recorder("Top", {100, 100, 300, 300}).game_object();
    c.change(u, top);
    u.press({120, 120});
    // Exactly one entry also proves that the press is not passed on to the target beneath. The
    // ASSERT keeps the next line from indexing an empty journal.
    ASSERT_EQ(u.journal.size(), 1u) << c.name;
    EXPECT_EQ(u.journal[0], c.expected) << c.name;
    // Every target under the point, top-most first, whichever way it is asked for: the press
    // went to the first.
    std::vector<GameObject*> hits{&top, &top};  // left over from an earlier query
    // This overload must replace what the vector held. If the two stale entries survived, the
    // comparison with the overload that returns a new vector would fail.
    u.ui().raycast_all({120, 120}, hits);
    EXPECT_EQ(hits, u.ui().raycast_all({120, 120})) << c.name;
    ASSERT_FALSE(hits.empty()) << c.name;
    EXPECT_EQ(hits.front(), u.ui().raycast({120, 120})) << c.name;
    EXPECT_EQ(hits.front()->name() + " down 0", c.expected) << c.name;
  }
}

// Icon and Glyph have no pointer handlers, so a press on Glyph climbs two levels to Panel. The
// release resolves by the same climb, and since it also ends at Panel, it counts as a click.
TEST(EventSystem, EventsGoToTheFirstHandlerUpTheHierarchy) {
  UIWorld u;
  Recorder& panel = u.recorder("Panel", {0, 0, 500, 500});
  GameObject& icon = u.image("Icon", {10, 10, 100, 100}, &panel.game_object()).game_object();
  u.image("Glyph", {10, 10, 20, 20}, &icon);
  u.press({30, 30});
  u.release({30, 30});
  EXPECT_EQ(u.journal, (V{"Panel down 0", "Panel up 0", "Panel click 0"}));
  // The event keeps both ends of the climb: pointer_press is the object that took the press,
  // raw_pointer_press the one actually hit.
  const PointerEventData& down = panel.seen[0];
  EXPECT_EQ(down.pointer_press.get(), &panel.game_object());
  EXPECT_EQ(down.raw_pointer_press->name(), "Glyph");
  EXPECT_EQ(down.press_position, Vec2(30, 30));
}

// The up goes to whatever took the press, wherever the pointer is by then. The click is added only
// if the release point resolves to that same object, and the route in between does not matter: the
// second half leaves A, comes back to (60, 50) and still clicks.
TEST(EventSystem, PointerUpGoesToThePressedObjectAndClicksOnlyOverIt) {
  UIWorld u;
  u.recorder("A", {0, 0, 100, 100});
  u.recorder("B", {200, 0, 100, 100});
  // The longest move is 200 px. The Recorder handles drags too, so with a lower threshold begin
  // and drag entries would mix into the journal.
  u.w.scene.service<EventSystem>().set_drag_threshold(1000);  // keep this about clicks
  u.press({50, 50});
  u.move({250, 50});
  u.release({250, 50});
  EXPECT_EQ(u.journal, (V{"A down 0", "A up 0"})) << "released over B: no click, B hears nothing";
  u.journal.clear();
  u.press({50, 50});
  u.move({250, 50});
  u.move({60, 50});
  u.release({60, 50});
  EXPECT_EQ(u.journal, (V{"A down 0", "A up 0", "A click 0"})) << "back over A before release";
}

TEST(EventSystem, DragBeginsAtTheThresholdAndReportsMovementSinceThePreviousEvent) {
  UIWorld u;
  u.recorder("Stick", {0, 0, 500, 500});
  u.press({100, 100});
  u.move({106, 107});  // 9.2 px from the press
  EXPECT_EQ(u.journal, (V{"Stick down 0"}));
  // sqrt(36 + 64) = 10, so reaching the threshold is enough. This one move yields both the begin
  // and the first drag, and the drag reports 0,1: the step from (106, 107), not the whole 6,8 from
  // the press.
  u.move({106, 108});  // exactly 10 px
  u.move({111, 108});
  u.move({111, 98});
  // Released where the last move ended, so no further drag is reported. The click still comes
  // after a drag because Stick owns both the press and the drag; the end follows the click.
  u.release({111, 98});
  EXPECT_EQ(u.journal, (V{"Stick down 0", "Stick begin 0", "Stick drag 0 0,1", "Stick drag 0 5,0",
                          "Stick drag 0 0,-10", "Stick up 0", "Stick click 0", "Stick end 0"}));
}

TEST(EventSystem, ReleaseAwayFromTheLastMoveDragsThereFirst) {
  UIWorld u;
  Recorder& stick = u.recorder("Stick", {0, 0, 500, 500});
  u.press({100, 100});
  // The new position is handled as a move before the release itself: 60 px crosses the default
  // threshold, so begin and one drag of 60,0 come ahead of the up.
  u.release({160, 100});  // a quick flick reported only by its release
  EXPECT_EQ(u.journal, (V{"Stick down 0", "Stick begin 0", "Stick drag 0 60,0", "Stick up 0",
                          "Stick click 0", "Stick end 0"}));
  // The last event seen is the end of the drag, and it must carry the release point, not the press
  // point.
  EXPECT_EQ(stick.seen.back().position, Vec2(160, 100));
}

TEST(EventSystem, DragThresholdIsSettable) {
  UIWorld u;
  u.recorder("Pad", {0, 0, 500, 500});
  // With 0 the 1 px move below starts a drag at once; the default threshold would have let it pass
  // as part of a press.
  u.events().set_drag_threshold(0);
  u.press({100, 100});
  u.move({101, 100});
  EXPECT_EQ(u.journal, (V{"Pad down 0", "Pad begin 0", "Pad drag 0 1,0"}));
}

// Tile takes the press, but the search for a drag handler climbs to List. Once the 30 px move
// crosses the threshold, the drag's owner differs from the pressed object, so the press is
// withdrawn: Tile gets its up between List's begin and first drag. The final release is back at
// the press point over Tile and still gives no click.
TEST(EventSystem, ADragOwnedByAParentTakesThePressAwayFromTheChild) {
  UIWorld u;
  GameObject& list = u.image("List", {0, 0, 1000, 400}).game_object();
  list.add_component<DragOnly>().journal = &u.journal;
  u.image("Tile", {100, 100, 200, 200}, &list).game_object().add_component<PressOnly>().journal =
      &u.journal;
  u.press({150, 150});
  u.move({180, 150});
  u.move({150, 150});
  u.release({150, 150});
  EXPECT_EQ(u.journal,
            (V{"Tile down", "List begin", "Tile up", "List drag", "List drag", "List end"}))
      << "the tile is released when the list starts dragging and is not clicked";
}

// Nothing at or above Tile handles drags, so the 141 px move does not withdraw the press. (250,
// 250) is still inside Tile, which spans 100 to 300, so the release clicks.
TEST(EventSystem, WithoutADragHandlerMovingStillClicksWhereItEnds) {
  UIWorld u;
  u.image("Tile", {100, 100, 200, 200}).game_object().add_component<PressOnly>().journal =
      &u.journal;
  u.press({150, 150});
  u.move({250, 250});
  u.release({250, 250});
  EXPECT_EQ(u.journal, (V{"Tile down", "Tile up", "Tile click"}));
}

// Each pointer has its own press target, drag state and last position. Pointer 1 can end its drag
// while pointer 0 goes on, whose next drag is measured from its own last point: 140 - 130 = 10.
TEST(EventSystem, SeveralPointersAreTrackedIndependently) {
  UIWorld u;
  Recorder& left = u.recorder("Left", {0, 0, 500, 800});
  u.recorder("Right", {580, 0, 500, 800});
  u.step([&] {
    u.input.press({100, 100}, 0);
    u.input.press({700, 100}, 1);
  });
  // Both moves fall in one frame, yet pointer 0's begin and drag are complete before pointer 1's
  // start: events are worked off one at a time in the order queued.
  u.step([&] {
    u.input.move({130, 100}, 0);
    u.input.move({700, 150}, 1);
  });
  u.release({700, 150}, 1);
  u.move({140, 100}, 0);
  EXPECT_EQ(u.journal, (V{"Left down 0", "Right down 1", "Left begin 0", "Left drag 0 30,0",
                          "Right begin 1", "Right drag 1 0,50", "Right up 1", "Right click 1",
                          "Right end 1", "Left drag 0 10,0"}));
  EXPECT_EQ(u.events().pressed_pointer_ids(), (std::vector<int>{0}));
  // The press position stays where the finger first went down, although pointer 0 has since moved
  // to (140, 100).
  EXPECT_EQ(left.seen.back().press_position, Vec2(100, 100));
}

// While pointer 0 is down, pointer 1's press, move and release are all dropped. The refusal is not
// tied to the id: once pointer 0 has lifted, the same pointer 1 is accepted.
TEST(EventSystem, WithMultiTouchOffOnlyTheFirstFingerCounts) {
  UIWorld u;
  u.recorder("Left", {0, 0, 500, 800});
  u.recorder("Right", {580, 0, 500, 800});
  u.w.scene.service<App>().set_multi_touch_enabled(false);
  u.press({100, 100}, 0);
  u.press({700, 100}, 1);
  u.move({700, 200}, 1);
  u.release({700, 200}, 1);
  u.release({100, 100}, 0);
  u.press({700, 100}, 1);  // alone now: it counts
  EXPECT_EQ(u.journal, (V{"Left down 0", "Left up 0", "Left click 0", "Right down 1"}));
}

// A cancel closes the press and then the drag in the same order as a release, but leaves out the
// click even though the pointer is still over Pad.
TEST(EventSystem, CancelEndsThePressAndTheDragWithoutAClick) {
  UIWorld u;
  u.recorder("Pad", {0, 0, 500, 500});
  u.press({100, 100});
  u.move({150, 100});
  u.step([&] { u.input.cancel(0); });
  EXPECT_EQ(u.journal,
            (V{"Pad down 0", "Pad begin 0", "Pad drag 0 50,0", "Pad up 0", "Pad end 0"}));
  EXPECT_TRUE(u.events().pressed_pointer_ids().empty());
}

// A pointer held down while what it is over appears (controls shown under a resting thumb) is
// pressed again where it is: the new object hears the press and the drag from there; an object the
// first press took hears it end without a click. A pointer that is up is not pressed.
TEST(EventSystem, PressAgainHandsAHeldPointerToWhatIsUnderItNow) {
  UIWorld u;
  GameObject& pad = u.recorder("Pad", {0, 0, 500, 500}).game_object();
  // Hidden before the press, so the press finds no target. The pointer is still tracked as held,
  // which is what press_again() relies on.
  pad.set_active(false);
  u.press({100, 100});
  u.move({120, 100});
  pad.set_active(true);
  EXPECT_TRUE(u.journal.empty()) << "the press landed on nothing";
  // True means the pointer was held. The new press is made at its current point, (120, 100), and
  // the drag threshold is measured from there.
  EXPECT_TRUE(u.events().press_again(0));
  u.move({125, 100});  // 5 px from where it was pressed again: no drag yet
  // 20 px from the new press point starts the drag, which reports 15,0: the step since (125, 100).
  u.move({140, 100});
  u.release({140, 100});
  EXPECT_EQ(u.journal, (V{"Pad down 0", "Pad begin 0", "Pad drag 0 15,0", "Pad up 0", "Pad click 0",
                          "Pad end 0"}));
  EXPECT_FALSE(u.events().press_again(0)) << "a lifted pointer";

  u.journal.clear();
  u.press({100, 100});
  u.move({150, 100});
  u.w.run_frames(1);
  EXPECT_TRUE(u.events().press_again(0));
  // The entries are here with no frame run after the call, so press_again() delivers its events
  // directly and not through the input queue.
  EXPECT_EQ(u.journal, (V{"Pad down 0", "Pad begin 0", "Pad drag 0 50,0", "Pad up 0", "Pad end 0",
                          "Pad down 0"}))
      << "the first press ends without a click before the new one";
}

// Covers two ways for a pressed object to vanish: deactivated by its own handler during the press,
// and destroyed in the middle of a drag. In both cases the pointer stays down, and its later moves
// and release must reach nobody.
TEST(EventSystem, HandlersThatHideOrDestroyTheirObjectStopGettingEvents) {
  UIWorld u;
  HideOnDown& hider = u.image("Hider", {0, 0, 500, 500}).game_object().add_component<HideOnDown>();
  u.press({100, 100});
  u.move({200, 100});
  u.release({200, 100});
  EXPECT_FALSE(hider.game_object().active_self());
  EXPECT_EQ(hider.drags, 0);

  // Hider is inactive by now, so the next press lands on Doomed. HideOnDown writes nothing to the
  // journal, so every entry checked below is Doomed's.
  Recorder& doomed = u.recorder("Doomed", {0, 0, 500, 500});
  u.press({100, 100});
  u.move({200, 100});
  // The drag is still open here. After this neither a drag, an up nor an end may be sent to the
  // object.
  u.w.scene.destroy(doomed.game_object());
  u.w.run_frames(1);
  u.move({300, 100});
  u.release({300, 100});
  EXPECT_EQ(u.journal, (V{"Doomed down 0", "Doomed begin 0", "Doomed drag 0 100,0"}));
}

// tap() finds the object by its scene path and presses at the centre of its rectangle: 400 + 280 /
// 2 = 540 and 800 + 120 / 2 = 860. Corner ends at (410, 810), so it overlaps Play without covering
// that point.
TEST(EventSystem, TapByPathClicksTheCentreOfTheObject) {
  UIWorld u;
  Recorder& play = u.recorder("Play", {400, 800, 280, 120});
  u.recorder("Corner", {0, 0, 410, 810});  // covers the play button's lower-left corner only
  u.w.run_frames(1);
  EXPECT_TRUE(u.events().tap("Canvas/Play"));
  u.w.run_frames(1);
  EXPECT_EQ(u.journal, (V{"Play down 0", "Play up 0", "Play click 0"}));
  EXPECT_EQ(play.seen[0].position, Vec2(540, 860));

  // A tap that cannot be made returns false and logs the path it was given, both for an unknown
  // object and for one without a rectangle.
  EXPECT_FALSE(u.events().tap("Canvas/Missing"));
  EXPECT_TRUE(u.w.logged("Cannot find 'Canvas/Missing' to tap"));
  u.w.make("NoRect");
  EXPECT_FALSE(u.events().tap("NoRect"));
  EXPECT_TRUE(u.w.logged("Cannot tap 'NoRect': it has no layout rectangle"));
}

// A tap goes through ordinary hit testing instead of calling the named object, so what is drawn
// over the button takes it. Cover has no handlers, and events climb to parents, not down to what
// lies beneath, so the journal stays empty.
TEST(EventSystem, AFullScreenCoverSwallowsEveryTouchUntilItStopsCatching) {
  UIWorld u;
  u.recorder("Button", {400, 800, 280, 120});
  Image& cover = u.image("Cover", {0, 0, 1080, 1920});
  u.w.run_frames(1);
  u.events().tap("Canvas/Button");
  u.w.run_frames(1);
  EXPECT_TRUE(u.journal.empty());
  cover.raycast_target = false;
  u.events().tap("Canvas/Button");
  u.w.run_frames(1);
  EXPECT_EQ(u.journal, (V{"Button down 0", "Button up 0", "Button click 0"}));
}

// Pressing enters A and then its parent Panel, innermost first. Moving to (500, 500) leaves A but
// stays within Panel, so only A exits; Panel exits when the finger lifts, as a lifted finger is
// over nothing.
TEST(EventSystem, EnterAndExitFollowAFinger) {
  UIWorld u;
  class Hover : public Behaviour, public PointerEnterHandler, public PointerExitHandler {
   public:
    std::vector<std::string>* journal = nullptr;
    void on_pointer_enter(const PointerEventData&) override {
      journal->push_back(game_object().name() + " enter");
    }
    void on_pointer_exit(const PointerEventData&) override {
      journal->push_back(game_object().name() + " exit");
    }
  };
  GameObject& panel = u.image("Panel", {0, 0, 1000, 1000}).game_object();
  panel.add_component<Hover>().journal = &u.journal;
  GameObject& a = u.image("A", {0, 0, 100, 100}, &panel).game_object();
  a.add_component<Hover>().journal = &u.journal;
  // Far above the 636 px move below, so dragging plays no part.
  u.events().set_drag_threshold(1e6f);
  u.press({50, 50});
  u.move({500, 500});
  u.release({500, 500});
  EXPECT_EQ(u.journal, (V{"A enter", "Panel enter", "A exit", "Panel exit"}));
}

TEST(EventSystem, AHandlerThatSelectsAnotherObjectLeavesTheRestOfItsObjectToldAfter) {
  // The pointer-down call selects a field elsewhere (its select handler runs inside the call);
  // the pressed object's later handlers must still hear the press, and only they.
  class SelectsField : public Behaviour, public PointerDownHandler {
   public:
    GameObject* field = nullptr;
    std::vector<std::string>* journal = nullptr;
    void on_pointer_down(const PointerEventData&) override {
      // Written before the selection, so the select entries that follow it show that those
      // handlers ran inside this call.
      journal->push_back("selecting");
      scene().service<EventSystem>().set_selected(field);
    }
  };
  class Field : public Behaviour, public SelectHandler, public DeselectHandler {
   public:
    std::vector<std::string>* journal = nullptr;
    void on_select() override { journal->push_back("Field select"); }
    void on_deselect() override { journal->push_back("Field deselect"); }
  };
  UIWorld u;
  GameObject& field = u.image("Field", {600, 600, 100, 100}).game_object();
  // Three handlers here against two on Button: if the nested select dispatch reused the list of
  // the press dispatch still under way, Button's remaining handler would be lost or replaced.
  for (int i = 0; i < 3; ++i) field.add_component<Field>().journal = &u.journal;
  GameObject& button = u.image("Button", {0, 0, 300, 300}).game_object();
  // Added before the Recorder, so the nested selection happens while the Recorder is still waiting
  // for the press.
  auto& selects = button.add_component<SelectsField>();
  selects.field = &field;
  selects.journal = &u.journal;
  button.add_component<Recorder>().journal = &u.journal;
  u.press({100, 100});
  EXPECT_EQ(u.journal,
            (V{"selecting", "Field select", "Field select", "Field select", "Button down 0"}));
  EXPECT_EQ(u.events().selected(), &field);
}
