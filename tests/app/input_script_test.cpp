// Input scripts: what each line means, and that every bad line is one error naming the file and
// the line; and the script player's timing against a small scene.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame_loop.h"
#include "app/input_script.h"
#include "app/script_player.h"
#include "engine/platform/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "test_world.h"
#include "ui_box.h"

using app::InputScript;
using app::ScriptError;
using app::ScriptEvent;
using Kind = ScriptEvent::Kind;

namespace {

// Adds the line end itself, so callers pass a bare line. A wrong event count is a non-fatal
// failure that quotes the line, and a script with no events gives back a default event. Without
// that fallback, front() on an empty list would be undefined behaviour.
ScriptEvent only_event(const std::string& line) {
  const InputScript s = app::parse_input_script(line + "\n", "t.rrs");
  EXPECT_EQ(s.events.size(), 1u) << line;
  return s.events.empty() ? ScriptEvent{} : s.events.front();
}

// Turns the outcome of a parse into text that a table can compare. A script that parses gives "(no
// error)", which matches no expected message, so a bad line that is accepted by mistake still
// fails its case. Exceptions of other types are not caught here and fail the test by themselves.
std::string error_of(const std::string& text) {
  try {
    app::parse_input_script(text, "play.rrs");
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(InputScript, EachCommandParsesToItsEvent) {
  struct Case {
    std::string line;
    Kind kind;
    double seconds;
    std::string path;
  };
  // Some rows pin down how a line is split. A last word that is a number is the timeout of
  // wait-for, so "wait-for Canvas/Round 2" waits 2 seconds for Canvas/Round. Spaces inside a path
  // are kept, while those around it are dropped. A # after a space starts a comment, but in
  // "Menu/Item#2" it belongs to the name. The seed is 2^64 - 1, the largest unsigned 64-bit
  // number.
  const Case cases[] = {
      {"wait 2.5", Kind::WAIT, 2.5, ""},
      {"wait 3s", Kind::WAIT, 3, ""},
      {"wait 0", Kind::WAIT, 0, ""},
      {"wait-for Canvas/Main_Menu/Play", Kind::WAIT_FOR, app::kDefaultWaitForTimeout,
       "Canvas/Main_Menu/Play"},
      {"wait-for Canvas/Result/Next 90", Kind::WAIT_FOR, 90, "Canvas/Result/Next"},
      {"wait-for Canvas/Round 2", Kind::WAIT_FOR, 2, "Canvas/Round"},
      {"tap Canvas/Main Menu/Play Button", Kind::TAP, 0, "Canvas/Main Menu/Play Button"},
      {"  tap   Play   # the big one", Kind::TAP, 0, "Play"},
      {"tap Menu/Item#2", Kind::TAP, 0, "Menu/Item#2"},
      {"press jump", Kind::PRESS_JUMP, 0, ""},
      {"release jump", Kind::RELEASE_JUMP, 0, ""},
      {"jump", Kind::JUMP, 0, ""},
      {"stick 0 1 3.5", Kind::STICK, 3.5, ""},
      {"stick off", Kind::STICK_OFF, 0, ""},
      {"seed 18446744073709551615", Kind::SEED, 0, ""},
  };
  for (const Case& c : cases) {
    const ScriptEvent e = only_event(c.line);
    EXPECT_EQ(e.kind, c.kind) << c.line;
    EXPECT_DOUBLE_EQ(e.seconds, c.seconds) << c.line;
    EXPECT_EQ(e.path, c.path) << c.line;
    EXPECT_EQ(e.line, 1) << c.line;
  }
}

TEST(InputScript, StickDirectionsAreUnitVectorsAndKeysHaveNames) {
  // The vector (3, -4) has length 5, so it is scaled to 3/5 = 0.6 and -4/5 = -0.8, with the sign
  // kept.
  const ScriptEvent diagonal = only_event("stick 3 -4 1");
  EXPECT_FLOAT_EQ(diagonal.direction.x, 0.6f);
  EXPECT_FLOAT_EQ(diagonal.direction.y, -0.8f);

  struct KeyCase {
    std::string line;
    Kind kind;
    engine::Key key;
  };
  const KeyCase keys[] = {
      {"key space", Kind::KEY, engine::Key::SPACE},
      {"key enter", Kind::KEY, engine::Key::RETURN},
      {"key-down left", Kind::KEY_DOWN, engine::Key::LEFT},
      {"key-up left", Kind::KEY_UP, engine::Key::LEFT},
      {"key w", Kind::KEY, engine::Key::W},
      {"key 7", Kind::KEY, engine::Key::NUM_7},
      {"key f12", Kind::KEY, engine::Key::F12},
      {"key esc", Kind::KEY, engine::Key::ESCAPE},
  };
  for (const KeyCase& k : keys) {
    const ScriptEvent e = only_event(k.line);
    EXPECT_EQ(e.kind, k.kind) << k.line;
    EXPECT_EQ(e.key, k.key) << k.line;
  }
}

TEST(InputScript, CommentsBlankLinesAndWindowsLineEndsAreSkippedAndLinesKeepTheirNumbers) {
  // Counted by hand: 1 comment, 2 empty, 3 wait, 4 spaces, 5 indented comment, 6 jump, 7 stick.
  // The text mixes both kinds of line end, and the last line has none but must still be parsed.
  const InputScript s = app::parse_input_script(
      "# a script\r\n\r\nwait 1\r\n   \n\t# indented comment\njump\nstick 1 0 2", "t.rrs");
  // Fatal on a wrong count, because the checks below index three events.
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[0].line, 3);
  EXPECT_EQ(s.events[1].line, 6);
  EXPECT_EQ(s.events[2].line, 7);
  EXPECT_EQ(s.file, "t.rrs");
  // An empty text is a valid script with no events, not an error.
  EXPECT_TRUE(app::parse_input_script("", "empty.rrs").events.empty());
}

TEST(InputScript, ABadLineIsOneErrorNamingTheFileAndTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Several rows sit just past a limit: 18446744073709551616 is one more than the largest seed and
  // must be refused rather than wrap to 0, and f13 follows the last function key accepted above.
  // Times are plain decimals, so 1e3, nan and inf are refused too. The last row has blank lines
  // before the bad one, which must still count towards its number.
  const Case cases[] = {
      {"wait 1\njmup\n", "play.rrs:2: unknown command 'jmup'"},
      {"wait\n", "play.rrs:1: wait needs one time in seconds"},
      {"wait -1\n", "play.rrs:1: bad time '-1'"},
      {"wait nan\n", "play.rrs:1: bad time 'nan'"},
      {"wait inf\n", "play.rrs:1: bad time 'inf'"},
      {"wait 1e3\n", "play.rrs:1: bad time '1e3'"},
      {"wait 99999999\n", "play.rrs:1: bad time '99999999'"},
      {"wait 1 2\n", "play.rrs:1: wait needs one time"},
      {"tap\n", "play.rrs:1: tap needs the path of an object"},
      {"tap Canvas//Play\n", "play.rrs:1: bad object path 'Canvas//Play'"},
      {"tap /Canvas\n", "play.rrs:1: bad object path '/Canvas'"},
      {"wait-for\n", "play.rrs:1: wait-for needs the path of an object"},
      {"press\n", "play.rrs:1: press works on the jump button"},
      {"release stick\n", "play.rrs:1: release works on the jump button"},
      {"jump high\n", "play.rrs:1: jump takes no 'high'"},
      {"stick 0 1\n", "play.rrs:1: stick needs a direction and a time"},
      {"stick 0 0 1\n", "play.rrs:1: the stick direction 0 0 points nowhere"},
      {"stick up 1 1\n", "play.rrs:1: bad stick direction 'up 1'"},
      {"stick 0 1 soon\n", "play.rrs:1: bad time 'soon'"},
      {"key\n", "play.rrs:1: key needs one key name"},
      {"key hyperspace\n", "play.rrs:1: unknown key 'hyperspace'"},
      {"key f13\n", "play.rrs:1: unknown key 'f13'"},
      {"seed\n", "play.rrs:1: seed needs one whole number"},
      {"seed -1\n", "play.rrs:1: seed needs one whole number"},
      {"seed 18446744073709551616\n", "play.rrs:1: seed needs one whole number"},
      {"seed 1.5\n", "play.rrs:1: seed needs one whole number"},
      {"wait 1\n\n\nwait 1\x01\n", "play.rrs:4: control character in the line"},
  };
  for (const Case& c : cases) {
    const std::string e = error_of(c.text);
    // rfind from position 0 can match only at the very start, so this is a prefix test: the
    // expected text may stop short of the full message, but file and line must come first.
    EXPECT_EQ(e.rfind(c.error, 0), 0u) << "for " << c.text << " got: " << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
  }
}

TEST(InputScript, AFileThatCannotBeReadIsAnErrorNamingIt) {
  const std::string missing = ::testing::TempDir() + "no_such_script.rrs";
  try {
    app::load_input_script(missing);
    // Reached only when the load returned without throwing.
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()), missing + ": cannot read the script");
  }
  try {
    // On POSIX systems a directory can be opened for reading and only the read itself fails, so
    // checking the open alone would not catch this.
    app::load_input_script(::testing::TempDir());
    ADD_FAILURE() << "no error for a directory";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot read the script"), std::string::npos);
  }
}

namespace {

/// A canvas with one button at a known place, and a counter of its clicks.
struct ButtonScene {
  TestWorld w;
  engine::Button* button = nullptr;
  int clicks = 0;
  ButtonScene() {
    engine::Canvas& canvas = engine::Canvas::create(w.scene, "Canvas");
    engine::GameObject& go =
        ui_box(w.scene, "Play", {100, 100, 200, 100}, canvas.transform()).game_object();
    go.add_component<engine::Image>();
    button = &go.add_component<engine::Button>();
    // The listener captures this, so a ButtonScene must stay where it was built; a copy's button
    // clicks would still be counted in the original.
    button->on_click.add_listener([this] { ++clicks; });
  }
};

/// Runs the player over the scene until it is done (at most `frames`).
long play(engine::Scene& scene, app::ScriptPlayer& player, long frames = 10000) {
  app::HeadlessBackend backend;
  app::FrameLoop loop(scene, backend);
  loop.add(player);
  app::Limits limits;
  // Keeps a script that never ends from hanging the test. At 60 frames per second, 10000 frames
  // are about 166 seconds of game time.
  limits.frames = frames;
  loop.run(limits);
  return loop.frames();
}

}  // namespace

TEST(ScriptPlayer, WaitsOnGameTimeAndTapsObjectsByPath) {
  ButtonScene s;
  app::ScriptPlayer player(
      app::parse_input_script("wait 0.5\ntap Canvas/Play\nwait 1\ntap Canvas/Play\n", "t.rrs"), {});
  const long frames = play(s.w.scene, player);
  EXPECT_TRUE(player.done());
  EXPECT_FALSE(player.failure());
  EXPECT_EQ(s.clicks, 2);
  // Two waits of 0.5 s and 1 s at 60 frames per second, and the frame that delivers the last tap.
  EXPECT_EQ(frames, 90 + 1);
}

TEST(ScriptPlayer, WaitForGoesOnWhenTheObjectAppearsAndFailsAfterItsTimeout) {
  ButtonScene s;
  // An inactive object counts as not there, for wait-for as for tap.
  s.button->game_object().set_active(false);
  app::ScriptPlayer player(
      app::parse_input_script("wait-for Canvas/Play 2\ntap Canvas/Play\n", "t.rrs"), {});
  app::HeadlessBackend backend;
  app::FrameLoop loop(s.w.scene, backend);
  loop.add(player);
  // Stepped by hand because the scene has to change midway. Thirty frames are half a second, well
  // inside the 2 second timeout.
  for (int i = 0; i < 30; ++i) loop.step();
  EXPECT_EQ(player.position(), 0u) << "still waiting";
  s.button->game_object().set_active(true);
  for (int i = 0; i < 3; ++i) loop.step();
  EXPECT_TRUE(player.done());
  EXPECT_EQ(s.clicks, 1);

  ButtonScene hidden;
  hidden.button->game_object().set_active(false);
  app::ScriptPlayer waiting(app::parse_input_script("wait 1\nwait-for Canvas/Play 0.5\n", "t.rrs"),
                            {});
  play(hidden.w.scene, waiting);
  // Must be fatal, since the next line dereferences the failure.
  ASSERT_TRUE(waiting.failure());
  EXPECT_EQ(*waiting.failure(), "t.rrs:2: 'Canvas/Play' was not there after 0.5 s");
}

TEST(ScriptPlayer, LinesThatTheSceneCannotServeFailTheRunNamingTheLine) {
  struct Case {
    std::string script;
    std::string failure;
  };
  const Case cases[] = {
      {"wait 0.1\ntap Canvas/Nothing\n", "t.rrs:2: no active UI object at 'Canvas/Nothing' to tap"},
      {"jump\n", "t.rrs:1: this game has no jump button to press"},
      {"stick 0 1 1\n", "t.rrs:1: this game has no stick to hold"},
  };
  for (const Case& c : cases) {
    // A fresh scene and player for each case, so that no failure or click carries over.
    ButtonScene s;
    app::ScriptPlayer player(app::parse_input_script(c.script, "t.rrs"), {});
    play(s.w.scene, player);
    ASSERT_TRUE(player.failure()) << c.script;
    EXPECT_EQ(*player.failure(), c.failure);
  }
}

TEST(ScriptPlayer, KeysReachTheInputInTheFrameTheirLineRuns) {
  ButtonScene s;
  app::ScriptPlayer player(
      app::parse_input_script("wait 0.1\nkey-down left\nwait 0.1\nkey-up left\n", "t.rrs"), {});
  app::HeadlessBackend backend;
  app::FrameLoop loop(s.w.scene, backend);
  loop.add(player);
  engine::Input& input = s.w.scene.service<engine::Input>();
  bool held_seen = false;
  // The script needs about 0.2 seconds, or 12 frames; the bound of 30 ends the loop if it gets
  // stuck.
  for (int i = 0; i < 30 && !player.done(); ++i) {
    loop.step();
    held_seen = held_seen || input.key_held(engine::Key::LEFT);
  }
  // One more frame after the script is done, before checking that the key is up.
  loop.step();
  EXPECT_TRUE(held_seen);
  EXPECT_FALSE(input.key_held(engine::Key::LEFT));
}
