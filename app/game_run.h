#pragma once
// One run of round-rush: opens the profile, builds the scene, picks the backend (a window or
// none), the input (the player, a script or the autopilot) and the observers (the match recorder,
// the progress line), runs the frame loop and writes the report.

#include "app/options.h"

namespace app {

/// Runs the game as `options` say; returns the process's exit status (0 done, 1 a failure while
/// running, 2 a bad script found before the run).
int run_game(const Options& options);

}  // namespace app
