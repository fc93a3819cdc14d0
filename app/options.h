#pragma once
// The command line of round-rush: every flag and its checks, parsed with CLI11 into one record
// that the rest of the app reads. A bad flag or value is one line on stderr and exit status 2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/sdl_window.h"

namespace app {

/// Everything the command line asks for.
struct Options {
  /// Run without a window, sound or GPU, on fixed 1/60 s frames as fast as the machine allows.
  bool headless = false;
  /// Run the small demo course instead of the game (what the renderer's image tests draw).
  bool demo = false;
  /// Stop after this much game time, in seconds.
  std::optional<float> seconds;
  /// Stop after this many frames.
  std::optional<long> frames;
  /// Seed of the random source (match k of an autopilot run plays with seed + k).
  std::uint64_t seed = 1;
  /// Directory of the saved profile; empty: the user's data directory.
  std::string data_dir;
  /// Keep the profile in memory only.
  bool no_save = false;
  /// Write the last frame as a PNG and quit.
  std::string screenshot;
  /// The window to open.
  engine::WindowOptions window;
  /// In a window: draw frames as fast as the machine can, on fixed 1/60 s frame times.
  bool fast = false;
  /// In a window: the 3D pass's resolution against the window's (the UI is always drawn at full
  /// resolution).
  float render_scale = 1;
  /// The player's character and the menus are played by the autopilot.
  bool autopilot = false;
  /// Matches the autopilot plays before the run ends.
  int matches = 1;
  /// The autopilot collects a reward by watching the rewarded ad (three times the reward).
  bool collect_with_ad = false;
  /// Input script to play; empty: none.
  std::string script;
  /// Where the autopilot's input is written as a script; empty: nowhere.
  std::string record_script;
  /// Where the JSON report goes: a file, "-" for standard output, empty for none.
  std::string report;
  /// The course files to check (`--check-courses`), when the flag was given.
  std::optional<std::vector<std::string>> check_courses;
  /// Print frame statistics once per second of play.
  bool stats = false;
  /// In a window: script and autopilot input goes through the window's event queue (SDL) as the
  /// platform's own events, the road a player's input takes.
  bool window_input = false;

  /// Whether the run plays the game (not the demo): the game scene is built.
  bool plays_game() const { return !demo; }
  /// Whether frame times are fixed at 1/60 s (always headless; in a window for screenshots,
  /// scripts and the autopilot, so the same seed plays the same game).
  bool fixed_frames() const {
    return headless || !screenshot.empty() || autopilot || !script.empty() || fast;
  }
};

/// What parsing decided: run with the options, or exit at once with `exit_status` (help printed:
/// 0; a bad flag or value, already written as one line on stderr: 2).
struct ParsedOptions {
  /// The flags as given, with the defaults for the rest (meaningful only without `exit_status`).
  Options options;
  /// Set when the app must exit at once instead of running: 0 after help, 2 after a bad flag.
  std::optional<int> exit_status;
};

/// Parses the command line. Errors are one line on stderr, "round-rush: <what is wrong>".
ParsedOptions parse_options(int argc, const char* const* argv);

}  // namespace app
