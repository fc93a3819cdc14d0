#pragma once
// One run of round-rush: opens the profile, builds the scene, picks the backend (a window or
// none), the input (the player, a script or the autopilot) and the observers (the match recorder,
// the progress line), runs the frame loop and writes the report.

#include "app/options.h"

namespace app {

/// What a run takes down once its frames are done.
enum class Teardown {
  /// Every object of the scene, in order: for tests and sanitizer builds, whose leak check sees it.
  FULL,
  /// Nothing of the scene: the program ends its process as soon as the run returns (the report
  /// written, the store closed), and the process's end frees it all at once.
  LEFT_TO_EXIT,
};

/// Runs the game as `options` say; returns the process's exit status (0 done, 1 a failure while
/// running, 2 a bad script found before the run). Under `Teardown::LEFT_TO_EXIT` the run's scene
/// is left standing (a window's sound is stopped and its window closed all the same): the caller
/// must end the process right after (`end_process`).
int run_game(const Options& options, Teardown teardown = Teardown::FULL);

/// Ends the process with `status` once what it printed is flushed, skipping the destructors that
/// only free memory.
[[noreturn]] void end_process(int status);

}  // namespace app
