/*
 * Turns the command line into one record of settings, or into an exit status when there is nothing
 * to run. Flags are bound to fields of the record, or to locals that are copied over once parsing
 * has succeeded. Custom checks see a value's text and answer with an empty string when it is good,
 * else with the complaint. Rules between flags are mostly declared on the flags themselves; one is
 * tested after parsing.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace app {

namespace {

/// The longest run `--seconds` may ask for.
constexpr double kMostSeconds = 1.0e6;

// Cuts spaces and tabs from both ends and keeps those inside; a value made of nothing else becomes
// empty. For "  12 " first is 2 and last is 3, so two characters are kept. The checks judge this
// copy and leave the value itself alone.
std::string trimmed(const std::string& value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = value.find_last_not_of(" \t");
  return value.substr(first, last - first + 1);
}

/// CLI11's messages, cut to their first line (a bad value names the flag and the value).
std::string first_line(std::string text) {
  // A text without a newline is returned whole.
  const auto end = text.find('\n');
  if (end != std::string::npos) text.erase(end);
  return text;
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv) {
  ParsedOptions parsed;
  // CLI11 holds references to these fields and to the locals below until parse has run, so they
  // must live at least that long. A flag that is not given leaves its field at the default set in
  // Options.
  Options& o = parsed.options;
  CLI::App app{"Round Rush: a knockout party race"};
  float seconds = 5;
  long frames = 0;
  std::vector<std::string> course_files;

  // The pointer is kept so that the window-only flags below can exclude it: --headless together
  // with --width is refused, whichever comes first.
  auto* headless_opt = app.add_flag("--headless", o.headless,
                                    "Run without a window, sound or GPU, on fixed 1/60 s frames "
                                    "as fast as the machine allows");
  app.add_flag("--demo", o.demo, "Run the small demo course instead of the game");
  auto* seconds_opt = app.add_option("--seconds", seconds, "Seconds of game time to run, then quit")
                          ->check(
                              [](const std::string& value) {
                                // A NaN passes every comparison of a range check and would never
                                // end the run.
                                const std::string v = trimmed(value);
                                errno = 0;
                                char* end = nullptr;
                                const double d = std::strtod(v.c_str(), &end);
                                // The whole text must be a number: "5s" stops strtod at the s, one
                                // character short of the end. An empty text would pass that test,
                                // because end then equals both start and finish, so it is tested
                                // apart. "1e999" overflows to infinity and is caught by isfinite.
                                return v.empty() || end != v.c_str() + v.size() ||
                                               !std::isfinite(d) || d < 0 || d > kMostSeconds
                                           ? "seconds of game time from 0 to 1000000, got " + value
                                           : std::string();
                              },
                              "SECONDS");
  // Both ends of the range are allowed, so a frame limit is at least 1.
  auto* frames_opt = app.add_option("--frames", frames, "Frames to run, then quit")
                         ->check(CLI::Range(1L, 1000000000L));
  app.add_option("--seed", o.seed,
                 "Seed of the random source; match k of an autopilot run plays with seed + k")
      ->check(
          [](const std::string& value) {
            // The seed is unsigned: "-1" would otherwise wrap round to a huge number, and one
            // past the largest would be cut down to it.
            const std::string v = trimmed(value);
            if (!v.empty() && v[0] == '-')
              return std::string("a seed cannot be negative: " + value);
            // strtoull reports overflow through errno but does not clear it on success, so an
            // ERANGE left by an earlier call has to be wiped first.
            errno = 0;
            char* end = nullptr;
            std::strtoull(v.c_str(), &end, 0);
            // Refuses just the numbers that are too large: 18446744073709551616 is read to its end
            // and sets ERANGE. Text that is no number passes here and is left to CLI11's own
            // conversion.
            if (!v.empty() && end == v.c_str() + v.size() && errno == ERANGE)
              return "a seed is at most 18446744073709551615, got " + value;
            return std::string();
          },
          "NONNEGATIVE");
  app.add_option("--data-dir", o.data_dir,
                 "Directory of the saved profile (default: the user's data directory)")
      ->check(
          [](const std::string& value) {
            // An empty name would quietly open the default profile instead of the one meant.
            return trimmed(value).empty()
                       ? std::string("needs the name of a directory, got an empty one")
                       : std::string();
          },
          "DIR");
  app.add_flag("--no-save", o.no_save, "Keep the profile in memory only; nothing is written");
  // Options that mean something only with the autopilot name this one in needs(), so --matches 3
  // on its own is an error instead of being silently ignored.
  auto* autopilot_opt = app.add_flag(
      "--autopilot", o.autopilot,
      "Play by itself: the menus by tapping their buttons, the race by steering the character");
  app.add_option("--matches", o.matches, "Matches the autopilot plays before quitting (default 1)")
      ->check(CLI::Range(1, 1000000))
      ->needs(autopilot_opt);
  app.add_flag("--collect-with-ad", o.collect_with_ad,
               "The autopilot collects rewards by watching the rewarded ad")
      ->needs(autopilot_opt);
  app.add_option("--record-script", o.record_script,
                 "Write what the autopilot does as an input script to FILE")
      ->needs(autopilot_opt);
  // A run takes its input from a script or from the autopilot; giving both is a parse error.
  auto* script_opt =
      app.add_option("--script", o.script, "Play the input script FILE (checked before the run)")
          ->excludes(autopilot_opt);
  app.add_option("--report", o.report,
                 "Write a JSON report of the matches played to FILE ('-': standard output)");
  auto* demo_only = app.add_option(
      "--screenshot", o.screenshot,
      "Write the last frame as a PNG file and quit (after --seconds, default 5, or --frames)");
  demo_only->excludes(headless_opt);
  app.add_option("--width", o.window.width, "Window width in points")
      ->check(CLI::Range(64, 8192))
      ->excludes(headless_opt);
  app.add_option("--height", o.window.height, "Window height in points")
      ->check(CLI::Range(64, 8192))
      ->excludes(headless_opt);
  app.add_flag("--gles", o.window.gles, "Draw with an OpenGL ES 3.0 context instead of OpenGL 3.3")
      ->excludes(headless_opt);
  app.add_flag("--fast", o.fast, "In a window: fixed 1/60 s frames drawn as fast as possible")
      ->excludes(headless_opt);
  app.add_option("--render-scale", o.render_scale,
                 "In a window: the 3D view's resolution against the window's, 0.25 to 1 (default "
                 "1; the UI stays sharp)")
      ->check(
          [](const std::string& value) {
            const std::string v = trimmed(value);
            char* end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            // True only when strtod used up the whole text and the result is finite, so "0.5x" is
            // refused. The limits tested next are inclusive: 0.25 and 1 pass, 1.5 does not.
            const bool number = !v.empty() && end == v.c_str() + v.size() && std::isfinite(d);
            return number && d >= 0.25 && d <= 1 ? std::string()
                                                 : "a render scale from 0.25 to 1, got " + value;
          },
          "SCALE");
  // The flag may stand alone or be followed by any number of file names.
  auto* check_opt = app.add_option("--check-courses", course_files,
                                   "Check course files (default: the shipped ones) and quit")
                        ->expected(0, -1);
  app.add_flag("--stats", o.stats, "Print frame statistics once per second of play");
  app.add_flag("--window-input", o.window_input,
               "In a window: send scripted and autopilot input through the window's event queue")
      ->excludes(headless_opt);
  (void)script_opt;

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so its handler must stay first; otherwise asking for
    // help would end as an error with status 2.
    std::fputs(app.help().c_str(), stdout);
    parsed.exit_status = 0;
    return parsed;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "round-rush: %s\n", first_line(e.what()).c_str());
    parsed.exit_status = 2;
    return parsed;
  }
  // The count tells a flag that was given from one that was not: without it the optional stays
  // empty, and the local's starting value never reaches the options.
  if (seconds_opt->count() > 0) o.seconds = seconds;
  if (frames_opt->count() > 0) o.frames = frames;
  if (check_opt->count() > 0) o.check_courses = course_files;
  // This clash depends on the parsed values, so it is tested here and sets the same status 2 as a
  // parse error.
  if (o.demo && (o.autopilot || !o.script.empty())) {
    std::fprintf(stderr, "round-rush: --demo has no match to play (drop --autopilot/--script)\n");
    parsed.exit_status = 2;
  }
  return parsed;
}

}  // namespace app
