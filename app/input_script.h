#pragma once
// Input scripts: timed player input in a small line-based text format, parsed and checked in
// full before a run starts, so a typo is one error naming the file and line rather than a run
// that goes wrong halfway.
//
//   # a comment; blank lines are ignored
//   wait 2.5                      let 2.5 s of game time pass ("2.5s" works too)
//   wait-for Canvas/Play_Button   until the object at that path is active (fails after 30 s)
//   wait-for Canvas/Next 90       ... with a timeout of its own
//   tap Canvas/Play_Button        press and release at the centre of the UI object at that path
//   press jump / release jump     the jump button goes down / comes up
//   jump                          the jump button pressed and released
//   stick 0 1 3.5                 hold the stick towards (x right, y up) for 3.5 s, go on at once
//   stick off                     let go of the stick
//   key space / key-down left / key-up left    a key pressed and released / held / let go
//   seed 7                        the random source starts again from seed 7 (as the autopilot
//                                 does before each match; recorded scripts replay it)
//
// The lines run in order: "wait" and "wait-for" take time, everything else happens in the frame
// it is reached (a held stick keeps being held while later lines run).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/input_event.h"

namespace app {

/// One line of a script.
struct ScriptEvent {
  /// What the line does.
  enum class Kind {
    WAIT,          ///< let `seconds` pass
    WAIT_FOR,      ///< until the object at `path` is active, at most `seconds`
    TAP,           ///< tap the UI object at `path`
    PRESS_JUMP,    ///< the jump button goes down
    RELEASE_JUMP,  ///< the jump button comes up
    JUMP,          ///< the jump button goes down and up
    STICK,         ///< hold the stick towards `direction` for `seconds`
    STICK_OFF,     ///< let go of the stick
    KEY,           ///< `key` goes down and up
    KEY_DOWN,      ///< `key` goes down
    KEY_UP,        ///< `key` comes up
    SEED           ///< the random source starts again from `seed`
  };
  /// The line's command; which of the fields below it uses is noted on each.
  Kind kind = Kind::WAIT;
  /// WAIT, STICK: the time; WAIT_FOR: the timeout.
  double seconds = 0;
  /// WAIT_FOR, TAP: the object path below the scene's roots ("Canvas/Menu/Play_Button").
  std::string path;
  /// STICK: unit direction, screen right = +x, screen up = +y.
  engine::Vec2 direction{0, 0};
  /// KEY, KEY_DOWN, KEY_UP.
  engine::Key key = engine::Key::UNKNOWN;
  /// SEED: the seed.
  std::uint64_t seed = 0;
  /// Line number in the file, from 1.
  int line = 0;
};

/// A parsed script.
struct InputScript {
  /// The file it came from (as given), for messages.
  std::string file;
  /// Its events in order.
  std::vector<ScriptEvent> events;
};

/// A script that cannot be read or has a bad line; what() is one line "FILE:LINE: what is wrong"
/// (or "FILE: what is wrong" when the file cannot be read).
class ScriptError : public std::runtime_error {
 public:
  /// Takes the one-line message.
  using std::runtime_error::runtime_error;
};

/// Seconds a "wait-for" waits when its line gives no timeout.
inline constexpr double kDefaultWaitForTimeout = 30;
/// The longest time a line may name, in seconds (a day of game time).
inline constexpr double kLongestScriptTime = 86400;

/// The largest script file read, in bytes: a recorded run of a thousand autopilot matches (about
/// 55 MB) fits.
inline constexpr std::size_t kLargestScriptBytes = 64u * 1024 * 1024;

/// Parses a script's text; `file` names it in errors. Throws ScriptError at the first bad line.
InputScript parse_input_script(std::string_view text, const std::string& file);
/// Reads and parses the script at `path`. Throws ScriptError (also for a file larger than
/// kLargestScriptBytes).
InputScript load_input_script(const std::string& path);

/// The key called `name` in scripts ("space", "escape", "a", "f1", ...), or UNKNOWN.
engine::Key key_from_name(std::string_view name);

}  // namespace app
