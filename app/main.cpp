// round-rush: the game. In a window by default (OpenGL through SDL2), or headless with
// --headless; played by a person, by an input script (--script) or by the autopilot
// (--autopilot), with a JSON report of the matches (--report).

#include <iostream>

#include "app/game_run.h"
#include "app/options.h"
#include "content/course_catalog.h"

namespace {

// Sanitizer builds take everything down, so that their leak check sees every object freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

}  // namespace

int main(int argc, char** argv) {
  const app::ParsedOptions parsed = app::parse_options(argc, argv);
  if (parsed.exit_status) return *parsed.exit_status;
  const app::Options& options = parsed.options;
  if (options.check_courses)
    return content::check_courses(*options.check_courses, std::cout, std::cerr);
#ifdef __EMSCRIPTEN__
  // A page's frames go on after main returns: its window run is never taken down or ended here.
  if (kLeakChecked || !options.headless) return app::run_game(options);
#else
  if (kLeakChecked) return app::run_game(options);
#endif
  // The scene is only memory once the report is written, the profile stored and the window
  // closed: the process's end frees it.
  app::end_process(app::run_game(options, app::Teardown::LEFT_TO_EXIT));
}
