// round-rush: the game. In a window by default (OpenGL through SDL2), or headless with
// --headless; played by a person, by an input script (--script) or by the autopilot
// (--autopilot), with a JSON report of the matches (--report).

#include <iostream>

#include "app/game_run.h"
#include "app/options.h"
#include "content/course_catalog.h"

int main(int argc, char** argv) {
  const app::ParsedOptions parsed = app::parse_options(argc, argv);
  if (parsed.exit_status) return *parsed.exit_status;
  const app::Options& options = parsed.options;
  if (options.check_courses)
    return content::check_courses(*options.check_courses, std::cout, std::cerr);
  return app::run_game(options);
}
