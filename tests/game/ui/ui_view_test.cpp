/*
 * Tests a stack of views, where pushing a child hides what it covers and popping brings it back,
 * then a tappable tile and a tab bar that keeps its pages on such a stack. TestView makes the
 * protected stack operations callable and writes its hooks to a journal shared by the fixture's
 * views, so tests can check the order of calls as well as which panels are on. Both fixtures run a
 * frame before anything is pushed, and the tab fixture then calls init() before the first show.
 */
#include <gtest/gtest.h>

#include "game/ui/ui_element.h"
#include "game/ui/ui_tab_manager.h"
#include "game/ui/ui_view.h"
#include "test_world.h"

using engine::GameObject;
using game::UIView;

namespace {
/// A view that opens its protected operations to the test and journals its hooks.
class TestView : public UIView {
 public:
  std::vector<std::string>* journal = nullptr;
  using UIView::pushNewChild, UIView::popCurrentChild, UIView::popChild, UIView::popAllChildren,
      UIView::hideNow, UIView::messageBack;
  void firstShow() override {
    note("first");
    UIView::firstShow();
  }
  // Records without calling UIView::showBack, unlike the other two hooks, which go on to the base.
  void showBack() override { note("back"); }
  void onMessageBack(UIView* sender, engine::Object* msg) override {
    // The base call passes the message on to the parent; without it the climb would stop at this
    // view.
    note("message");
    UIView::onMessageBack(sender, msg);
  }
  void note(const char* what) {
    if (journal) journal->push_back(game_object().name() + ":" + what);
  }
};

struct Views {
  TestWorld w;
  // Declared before the views, which take its address while the members below are initialised.
  std::vector<std::string> journal;
  GameObject& canvas = w.make("Canvas");
  TestView& root = view("Root", true);
  TestView& a = view("A", true);
  TestView& b = view("B", true);
  TestView& bare = view("Bare", false);

  Views() { w.run_frames(1); }
  TestView& view(const char* name, bool with_panel) {
    GameObject& go = w.make(name, &canvas);
    auto& v = go.add_component<TestView>();
    v.journal = &journal;
    // A view without a panel leaves panelObject unset, and popping its last child then makes it
    // exit instead of showing a panel.
    if (with_panel) v.panelObject = w.make(std::string(name) + "_Panel", &go);
    return v;
  }
  // Reads the panel's own flag, not whether its parents are active. It follows panelObject, so it
  // must not be called for a view made without a panel.
  static bool panel_on(const TestView& v) { return v.panelObject->active_self(); }
};
}  // namespace

TEST(UIView, PanelsStartHiddenAndFirstChildHidesTheParentPanel) {
  Views s;
  EXPECT_FALSE(Views::panel_on(s.root));
  s.root.show();
  EXPECT_TRUE(Views::panel_on(s.root));
  s.root.pushNewChild(&s.a, nullptr);
  EXPECT_FALSE(Views::panel_on(s.root));
  EXPECT_TRUE(Views::panel_on(s.a));
  EXPECT_EQ(s.a.get_parent(), &s.root);
  s.root.popCurrentChild();
  EXPECT_TRUE(Views::panel_on(s.root));
  EXPECT_FALSE(Views::panel_on(s.a));
  EXPECT_TRUE(s.root.get_children().empty());
}

TEST(UIView, AlwaysActiveParentStaysVisible) {
  Views s;
  s.root.alwaysActive = true;
  s.root.show();
  s.root.pushNewChild(&s.a, nullptr);
  EXPECT_TRUE(Views::panel_on(s.root));
  s.a.alwaysActive = true;
  s.root.pushNewChild(&s.b, nullptr);
  EXPECT_TRUE(Views::panel_on(s.a));  // the covered child stays too
}

TEST(UIView, PushingAChildAlreadyInTheStackMovesItToTheTop) {
  Views s;
  s.root.pushNewChild(&s.a, nullptr);
  s.root.pushNewChild(&s.b, nullptr);
  EXPECT_FALSE(Views::panel_on(s.a));
  s.root.pushNewChild(&s.a, nullptr);
  // The top of the stack is at the front. The list goes from {A} to {B, A}, then to {A, B} instead
  // of gaining a second A, so one pop leaves {B}.
  EXPECT_EQ(s.root.get_children(), (std::vector<UIView*>{&s.a, &s.b}));
  s.root.popCurrentChild();
  EXPECT_TRUE(Views::panel_on(s.b));
  EXPECT_EQ(s.root.get_children(), (std::vector<UIView*>{&s.b}));
}

TEST(UIView, FirstShowOnceThenShowBack) {
  Views s;
  s.root.pushNewChild(&s.a, nullptr);
  s.a.show();
  s.root.pushNewChild(&s.b, nullptr);
  s.root.popCurrentChild();  // back to A
  // Pushing A gives A:first, the plain show() gives A:back, pushing B gives B:first, and popping B
  // shows A again with A:back.
  EXPECT_EQ(s.journal, (std::vector<std::string>{"A:first", "A:back", "B:first", "A:back"}));
  // A pushed view moves to the top of its siblings.
  EXPECT_EQ(&s.canvas.transform().children().back()->game_object(), &s.a.game_object());
}

TEST(UIView, PoppingTheLastChildOfAViewWithoutPanelExits) {
  Views s;
  s.root.pushNewChild(&s.bare, nullptr);
  s.bare.pushNewChild(&s.a, nullptr);
  s.bare.popCurrentChild();  // Bare has no panel: it exits, so Root pops it and shows its panel
  EXPECT_TRUE(s.root.get_children().empty());
  EXPECT_TRUE(Views::panel_on(s.root));

  // With no parent, exiting hides the view itself (and with it its children).
  TestView& solo = s.view("Solo", false);
  solo.pushNewChild(&s.b, nullptr);
  EXPECT_TRUE(Views::panel_on(s.b));
  solo.popCurrentChild();
  EXPECT_FALSE(Views::panel_on(s.b));
  solo.pushNewChild(&s.b, nullptr);
  solo.onClose();
  EXPECT_FALSE(Views::panel_on(s.b));
  EXPECT_TRUE(solo.get_children().empty());
}

TEST(UIView, HideNowForgetsChildrenAndPopChildDoesNotShowTheNewTop) {
  Views s;
  s.root.pushNewChild(&s.a, nullptr);
  s.root.pushNewChild(&s.b, nullptr);
  // Removes B without showing A, unlike popCurrentChild(), which turns the new top's panel on.
  s.root.popChild(&s.b);
  EXPECT_FALSE(Views::panel_on(s.b));
  EXPECT_FALSE(Views::panel_on(s.a));  // A stays hidden
  // hideNow() drops A from the stack, so the show() that follows turns on Root's own panel and not
  // A's.
  s.root.hideNow();
  EXPECT_TRUE(s.root.get_children().empty());
  s.root.show();
  EXPECT_TRUE(Views::panel_on(s.root));
  EXPECT_FALSE(Views::panel_on(s.a));

  s.root.pushNewChild(&s.a, nullptr);
  s.root.popAllChildren();
  EXPECT_TRUE(Views::panel_on(s.root));
  EXPECT_FALSE(Views::panel_on(s.a));
}

TEST(UIView, MessagesClimbToTheRoot) {
  Views s;
  s.root.pushNewChild(&s.a, nullptr);
  s.a.pushNewChild(&s.b, nullptr);
  s.journal.clear();
  // B starts the message and is not among its receivers: it goes to A, then from A to Root.
  s.b.messageBack(&s.b, nullptr);
  EXPECT_EQ(s.journal, (std::vector<std::string>{"A:message", "Root:message"}));
}

TEST(UIElement, LayersAndTapCallback) {
  TestWorld w;
  GameObject& tile = w.make("Tile");
  auto& e = tile.add_component<game::UIElement>();
  e.objectContent = w.make("Content", &tile);
  e.objectCover = w.make("Cover", &tile);
  e.objectHighlight = w.make("Highlight", &tile);
  w.run_frames(1);
  e.onTap();  // no callback: nothing happens
  engine::Object* tapped = nullptr;
  e.set_callback([&](engine::Object* o) { tapped = o; });
  EXPECT_TRUE(e.call_method("onTap"));
  EXPECT_EQ(tapped, &e);
  e.setSelected(true);
  EXPECT_TRUE(e.objectHighlight->active_self());
  EXPECT_TRUE(e.get_highlighted());
  e.showContent(false);
  e.coverContent(false);
  EXPECT_FALSE(e.objectContent->active_self());
  EXPECT_FALSE(e.objectCover->active_self());
  // Switches off the tile object itself, where the calls above touch its child objects.
  e.hide();
  EXPECT_FALSE(tile.active_self());
}

namespace {
struct Tabs {
  TestWorld w;
  std::vector<std::string> journal;
  GameObject& canvas = w.make("Canvas");
  game::UITabManager& tabs = canvas.add_component<game::UITabManager>();
  engine::SpriteRef on = named_sprite("on");
  engine::SpriteRef off = named_sprite("off");
  static engine::SpriteRef named_sprite(const char* name) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    return s;
  }
  std::vector<TestView*> pages;
  std::vector<game::UITabButton*> buttons;

  Tabs() {
    tabs.panelObject = w.make("Tabs_Panel", &canvas);
    tabs.alwaysActive = true;  // the tab bar stays while a page shows
    // Page i and button i are added in the same turn, because onTabButton(i) uses one index for
    // both lists.
    for (int i = 0; i < 3; ++i) {
      GameObject& page = w.make("Page" + std::to_string(i), &canvas);
      auto& v = page.add_component<TestView>();
      v.journal = &journal;
      v.panelObject = w.make("Page_Panel" + std::to_string(i), &page);
      pages.push_back(&v);
      tabs.UIViews.emplace_back(v);
      GameObject& b = w.make("Tab" + std::to_string(i), &canvas);
      auto& button = b.add_component<game::UITabButton>();
      button.imageBack = b.add_component<engine::Image>();
      button.backImageActive = on;
      button.backImageDeactive = off;
      buttons.push_back(&button);
      tabs.tabButtons.emplace_back(button);
    }
    w.run_frames(1);
    tabs.init();
  }
  bool highlighted(int i) const {
    return buttons[static_cast<std::size_t>(i)]->imageBack->sprite == on;
  }
  bool page_on(int i) const {
    return pages[static_cast<std::size_t>(i)]->panelObject->active_self();
  }
};
}  // namespace

TEST(UITabManager, FirstShowSelectsPageZeroAndTabsSwitchHighlight) {
  Tabs t;
  EXPECT_FALSE(t.highlighted(0));
  t.tabs.show();
  EXPECT_TRUE(t.highlighted(0));
  EXPECT_TRUE(t.page_on(0));
  // Page 2 goes on top of page 0, which stays in the stack with its panel off.
  t.tabs.onTabButton(2);
  EXPECT_FALSE(t.highlighted(0));
  EXPECT_TRUE(t.highlighted(2));
  EXPECT_FALSE(t.page_on(0));
  EXPECT_TRUE(t.page_on(2));
  EXPECT_EQ(t.tabs.get_index(), 2);
  // Coming back to the tab view pushes the last page again, without duplicating it.
  t.tabs.show();
  EXPECT_TRUE(t.page_on(2));
  // Page 0 and page 2, once each; page 1 was never pushed. A second entry for page 2 would make
  // three.
  EXPECT_EQ(t.tabs.get_children().size(), 2u);
  EXPECT_EQ(t.tabs.get_children().front(), t.pages[2]);
}
