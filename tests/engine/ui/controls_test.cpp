/*
 * Drives buttons, toggles, input fields and listener lists through simulated touches and keys, and
 * checks what their listeners were told. The scene structs build a small canvas on the shared UI
 * fixture and attach listeners that count or record calls. A test then taps a control by its path
 * or presses at a point, and compares the records with the control's state. Destroying an object
 * takes effect at the end of a frame, so tests run one before tapping again. The last test uses a
 * listener list directly, without a scene.
 */
#include <gtest/gtest.h>

#include "engine/core/utf8.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/listener_list.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

using namespace engine;
using V = std::vector<std::string>;

namespace {
/// A behaviour with a method wired by name, as content wires buttons to their targets.
class Target : public Behaviour {
 public:
  int jumps = 0;
  void on_jump() { ++jumps; }
  // Returns a reference, so the table is a static that is built on the first call and lives on. It
  // extends the base class's table, and its names are what add_listener(target, "on_jump") can
  // refer to.
  const MethodTable& methods() const override {
    static const MethodTable table =
        MethodTable::of<Target>(Behaviour::methods(), {{"on_jump", &Target::on_jump}});
    return table;
  }
};

// The order of the members matters: graphic is initialised from the button's game object, so
// button has to come first.
struct ButtonScene : UIWorld {
  Button& button = image("Jump", {800, 100, 200, 200}).game_object().add_component<Button>();
  Image& graphic = *button.game_object().get_component<Image>();
  int clicks = 0;
  ButtonScene() {
    // Added before anything a test adds, so it runs first and counts as one in the listener totals
    // below.
    button.on_click.add_listener([this] { ++clicks; });
  }
  void tap() {
    // The path has to match the name given to the image above.
    step([&] { events().tap("Canvas/Jump"); });
  }
};
}  // namespace

TEST(Button, AClickCallsEveryListenerInOrder) {
  ButtonScene s;
  Target& target = s.w.make("Player").add_component<Target>();
  std::vector<int> order;
  s.button.on_click.add_listener([&] { order.push_back(1); });
  // The result is 3 because two listeners are already there: the scene's click counter and the one
  // that pushes 1.
  EXPECT_EQ(s.button.on_click.add_listener(target, "on_jump"), 3);
  s.button.on_click.add_listener([&] { order.push_back(2); });
  s.tap();
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(target.jumps, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  // A name missing from the target's table gives -1 and a log message, and adds no listener.
  EXPECT_EQ(s.button.on_click.add_listener(target, "on_dive"), -1);
  EXPECT_TRUE(s.w.logged("Cannot wire 'on_dive'"));
  s.w.scene.destroy(target.game_object());
  s.w.run_frames(1);
  s.tap();
  EXPECT_EQ(s.clicks, 2);
  // Four listeners were attached: the counter, the two that push, and the target's. Losing the
  // target leaves three.
  EXPECT_EQ(s.button.on_click.listener_count(), 3) << "a destroyed target's listener is dropped";
}

TEST(Button, OwnedListenersStopWithTheirOwner) {
  ButtonScene s;
  GameObject& owner = s.w.make("Owner");
  int owned = 0;
  // The owner only sets how long the listener lasts; the callback need not use it. After the owner
  // is destroyed, the second tap raises clicks to 2 while owned stays at 1.
  s.button.on_click.add_listener(owner, [&] { ++owned; });
  s.tap();
  s.w.scene.destroy(owner);
  s.w.run_frames(1);  // destruction takes effect at the end of the frame
  s.tap();
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(s.clicks, 2);
}

TEST(Button, AMemberPointerListenerCallsItsTargetUntilTheTargetIsDestroyed) {
  ButtonScene s;
  Target& target = s.w.make("Player").add_component<Target>();
  // Passing the member pointer needs no lookup by name, and a wrong method is refused by the
  // compiler instead of at run time.
  s.button.on_click.add_listener(target, &Target::on_jump);
  s.tap();
  EXPECT_EQ(target.jumps, 1);
  s.w.scene.destroy(target.game_object());
  s.w.run_frames(1);
  s.tap();
  EXPECT_EQ(s.clicks, 2);
  EXPECT_EQ(s.button.on_click.listener_count(), 1) << "a destroyed target's listener is dropped";
}
TEST(Button, OnlyAnInteractableButtonClicksButEveryButtonSwallowsTheTouch) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, which is what lets them convert to a plain
    // function pointer.
    void (*change)(ButtonScene&);
    int clicks;
  } cases[] = {
      {"interactable", [](ButtonScene&) {}, 1},
      {"not interactable", [](ButtonScene& s) { s.button.interactable = false; }, 0},
      {"group not interactable",
       [](ButtonScene& s) {
         s.canvas.game_object().add_component<CanvasGroup>().interactable = false;
       },
       0},
      {"group above ignored",
       [](ButtonScene& s) {
         s.canvas.game_object().add_component<CanvasGroup>().interactable = false;
         // The button's own group cuts it off from the canvas's group, so the block set just above
         // no longer reaches it and the click counts again.
         s.button.game_object().add_component<CanvasGroup>().ignore_parent_groups = true;
       },
       1},
      {"button disabled", [](ButtonScene& s) { s.button.set_enabled(false); }, 0},
  };
  for (const auto& c : cases) {
    ButtonScene s;
    Recorder& below = s.recorder("Below", {0, 0, 1080, 1920});
    // Puts the full-screen recorder behind the button. In front, it would take the touch itself
    // and the check on the journal would mean nothing.
    below.transform().set_as_first_sibling();
    c.change(s);
    s.tap();
    EXPECT_EQ(s.clicks, c.clicks) << c.name;
    EXPECT_TRUE(s.journal.empty()) << c.name << ": the touch never reaches what lies beneath";
  }
}

TEST(Button, TintShowsPressedAndDisabledStatesWithoutTouchingTheColour) {
  ButtonScene s;
  s.graphic.color = {1, 0.5f, 0, 1};
  s.w.run_frames(1);
  EXPECT_EQ(s.button.selection_state(), Selectable::SelectionState::NORMAL);
  // The middle of the button, which spans 800 to 1000 across and 100 to 300 down.
  s.press({900, 200});
  EXPECT_EQ(s.button.selection_state(), Selectable::SelectionState::PRESSED);
  const Color pressed = s.graphic.drawn_color();
  // The pressed tint multiplies the graphic's colour by about 0.78: red goes from 1 to 0.78 and
  // green from 0.5 to 0.39.
  EXPECT_NEAR(pressed.r, 0.78f, 1e-5f);
  EXPECT_NEAR(pressed.g, 0.39f, 1e-5f);
  s.move({100, 100});  // slid off: no longer shown pressed
  EXPECT_EQ(s.button.selection_state(), Selectable::SelectionState::NORMAL);
  s.release({100, 100});
  // The press began on the button but was released outside it, so it is no click.
  EXPECT_EQ(s.clicks, 0);
  s.button.interactable = false;
  s.w.run_frames(1);
  EXPECT_EQ(s.button.selection_state(), Selectable::SelectionState::DISABLED);
  EXPECT_NEAR(s.graphic.drawn_color().a, 0.5f, 1e-5f);
  // The tint lives in the drawn colour alone, so the colour that was set survives the pressed and
  // disabled states.
  EXPECT_EQ(s.graphic.color, (Color{1, 0.5f, 0, 1}));
}

TEST(Toggle, AClickFlipsItAndTellsItsListeners) {
  UIWorld u;
  Toggle& toggle = u.image("Sound", {100, 100, 200, 100}).game_object().add_component<Toggle>();
  Image& check = u.image("Check", {10, 10, 50, 50}, &toggle.game_object());
  // The check mark is a child lying over the toggle, so it is kept from catching touches meant for
  // the toggle.
  check.raycast_target = false;
  toggle.graphic = check;
  std::vector<bool> seen;
  toggle.on_value_changed.add_listener([&](bool on) { seen.push_back(on); });
  u.w.run_frames(1);
  EXPECT_FALSE(check.enabled());
  u.step([&] { u.events().tap("Canvas/Sound"); });
  EXPECT_TRUE(toggle.is_on());
  EXPECT_TRUE(check.enabled());
  u.step([&] { u.events().tap("Canvas/Sound"); });
  // The second tap left the toggle off, so this turns it on silently. The next call then finds it
  // already on, and seen holds just the two taps.
  toggle.set_is_on_without_notify(true);
  toggle.set_is_on(true);  // no change: no call
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

namespace {
struct FieldScene : UIWorld {
  InputField& field = image("Name", {200, 900, 600, 100}).game_object().add_component<InputField>();
  Text& label =
      box("Text", {0, 0, 600, 100}, &field.game_object()).game_object().add_component<Text>();
  Text& hint =
      box("Hint", {0, 0, 600, 100}, &field.game_object()).game_object().add_component<Text>();
  // These belong to the derived struct, so they are destroyed before the UIWorld base and the
  // scene in it. A listener that ran during the base's teardown would push into dead vectors.
  V changes, ends;
  FieldScene() {
    label.raycast_target = false;
    hint.text = "Your name";
    field.text_component = label;
    field.placeholder = hint;
    field.character_limit = 16;
    field.on_value_changed.add_listener([this](const std::string& t) { changes.push_back(t); });
    field.on_end_edit.add_listener([this](const std::string& t) { ends.push_back(t); });
    w.run_frames(1);
  }
  // A field still focused when the scene is torn down ends its edit; end it here, while the
  // listeners' vectors still exist.
  ~FieldScene() { field.game_object().set_active(false); }
  void type(std::string t) {
    step([&] { input.type_text(std::move(t)); });
  }
  void key(Key k) {
    step([&] { input.press_key(k); });
  }
};
}  // namespace

TEST(InputField, ATapFocusesTypingChangesAndReturnEndsTheEdit) {
  FieldScene s;
  EXPECT_TRUE(s.hint.enabled());
  // Must leave no trace: the list of changes checked below begins with "Zo".
  s.type("ignored");  // not focused yet
  s.step([&] { s.events().tap("Canvas/Name"); });
  EXPECT_TRUE(s.field.is_focused());
  EXPECT_TRUE(s.input.text_input_active()) << "the platform shows its keyboard";
  s.type("Zo");
  s.type("\xC3\xAB");  // ë
  EXPECT_EQ(s.field.text(), "Zo\xC3\xAB");
  EXPECT_EQ(s.label.text, "Zo\xC3\xAB");
  EXPECT_FALSE(s.hint.enabled());
  s.key(Key::BACKSPACE);  // removes the whole character, not one byte
  s.key(Key::RETURN);
  // Backspace is reported as a change, whereas Return adds nothing here and shows up in ends
  // instead.
  EXPECT_EQ(s.changes, (V{"Zo", "Zo\xC3\xAB", "Zo"}));
  EXPECT_EQ(s.ends, (V{"Zo"}));
  EXPECT_FALSE(s.field.is_focused());
  EXPECT_FALSE(s.input.text_input_active());
  EXPECT_EQ(s.events().selected(), nullptr);
}

TEST(InputField, TheLimitCountsCharactersNotBytes) {
  FieldScene s;
  // Focuses the field directly, without a tap.
  s.field.activate_input_field();
  s.type("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // 8 x é: 16 bytes
  s.type("abcdefghij");                                                        // 8 more fit
  EXPECT_EQ(utf8::length(s.field.text()), 16u);
  // Eight two-byte characters and eight one-byte ones make 24 bytes for 16 characters, so a limit
  // counted in bytes would have stopped after the first eight.
  EXPECT_EQ(s.field.text().size(), 24u);
  // substr counts bytes, so 16 skips exactly the eight accented letters. Of the ten letters typed,
  // i and j did not fit.
  EXPECT_EQ(s.field.text().substr(16), "abcdefgh");
  const auto before = s.changes.size();
  s.type("x");
  EXPECT_EQ(s.changes.size(), before) << "a full field ignores more typing";
  // Text set from code is cut to the limit as well, here after its sixteenth character.
  s.field.set_text("a name that is far too long for it");
  EXPECT_EQ(s.field.text(), "a name that is f");
}

TEST(InputField, InvalidBytesAndControlCharactersNeverGetIn) {
  FieldScene s;
  s.field.activate_input_field();
  s.type("A\xFF\n\tB");
  // The bad byte became U+FFFD, and the line break and tab were dropped. The literal is split
  // because B is a hex digit and would otherwise be read as part of the \xBD escape.
  EXPECT_EQ(s.field.text(),
            "A\xEF\xBF\xBD"
            "B");
  // C0 AF is an overlong form of a slash, which UTF-8 forbids. The test asks only that the result
  // is valid, not what replaced the bytes.
  s.field.set_text("bad\xC0\xAF");
  EXPECT_TRUE(utf8::is_valid(s.field.text()));
}

TEST(InputField, CaretKeysAndEscapeAndTappingElsewhere) {
  FieldScene s;
  s.field.set_text("Bob");
  s.changes.clear();
  s.step([&] { s.events().tap("Canvas/Name"); });
  // Home and X give "XBob"; End and Left put the caret before the last b, and Delete removes it,
  // leaving "XBo".
  s.key(Key::HOME);
  s.type("X");
  s.key(Key::END);
  s.key(Key::LEFT);
  s.key(Key::DELETE);
  EXPECT_EQ(s.field.text(), "XBo");
  s.key(Key::ESCAPE);  // puts back the text from when the edit began
  EXPECT_EQ(s.field.text(), "Bob");
  // Escape also ends the edit, and listeners get the restored text, not "XBo".
  EXPECT_EQ(s.ends, (V{"Bob"}));

  s.step([&] { s.events().tap("Canvas/Name"); });
  s.type("!");
  // The field spans 200 to 800 across and 900 to 1000 down, so this point is well outside it.
  s.press({1000, 100});  // a touch elsewhere ends the edit
  EXPECT_FALSE(s.field.is_focused());
  EXPECT_EQ(s.ends, (V{"Bob", "Bob!"}));
  s.release({1000, 100});

  s.step([&] { s.events().tap("Canvas/Name"); });
  s.field.game_object().set_active(false);  // a closing panel ends the edit too
  // Nothing was typed in the third edit, yet its end is still reported, with the text unchanged.
  EXPECT_EQ(s.ends, (V{"Bob", "Bob!", "Bob!"}));
  EXPECT_FALSE(s.input.text_input_active());
}

TEST(InputField, ANonInteractableFieldDoesNotFocus) {
  FieldScene s;
  s.field.interactable = false;
  s.step([&] { s.events().tap("Canvas/Name"); });
  EXPECT_FALSE(s.field.is_focused());
}

TEST(ListenerList, ChangesDuringACallTakeEffectAtTheNextCall) {
  // A removes B and adds D, then calls the list again from inside: that inner call is a next call
  // (no B, with D); the outer one goes on with the list it began with (B, not D).
  ListenerList<> list;
  std::vector<std::string> log;
  // Stops A from calling the list again on its later runs, which would otherwise recurse without
  // end.
  int calls_of_a = 0;
  // Captured by reference, since B is added after A and its id is not known when A's lambda is
  // made.
  int b = 0;
  list.add_listener([&] {
    log.push_back("A");
    if (++calls_of_a > 1) return;
    list.remove_listener(b);
    list.add_listener([&] { log.push_back("D"); });
    list.invoke();
  });
  b = list.add_listener([&] { log.push_back("B"); });
  list.add_listener([&] { log.push_back("C"); });
  list.invoke();
  // The first A starts the outer call. The inner call logs A, C and D, and then the outer one
  // carries on with B and C.
  EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "C", "D", "B", "C"}));
  log.clear();
  list.invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"A", "C", "D"}));
  // A, C and D remain; A returned early in the second call, so no further D was added.
  EXPECT_EQ(list.listener_count(), 3);
  list.remove_all_listeners();
  list.invoke();
  EXPECT_EQ(list.listener_count(), 0);
}
