// The sanitizer build of the windowed game under X11 (Xvfb): its leak check passes with the
// suppressions for Mesa's software driver, and those suppressions still let a leak of ours fail.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_command.h"

namespace {

/// A directory of this test program's own, removed when it ends.
const TempDir& test_dir() {
  static const TempDir dir("round_rush_leaks_");
  return dir;
}

// Runs `command` with the leak check on and the suppressions file, capturing its output.
RunResult run_checked(const std::string& command) {
  return run_command("ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions='" LSAN_SUPPRESSIONS
                     "' SDL_AUDIODRIVER=dummy " +
                         command,
                     test_dir(), true);
}

}  // namespace

TEST(LeakCheck, TheWindowedGameUnderX11PassesWithTheDriverSuppressed) {
  if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  const std::string shot = test_dir() / "shot.png";
  // With a screenshot the driver is still busy at exit; without one it has gone idle: both leaked.
  for (const std::string& args :
       {std::string("--frames 60"), "--frames 60 --screenshot '" + shot + "'"}) {
    SCOPED_TRACE(args);
    const RunResult r = run_checked(
        "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1024x24' '" ROUND_RUSH_EXE
        "' --no-save " +
        args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("x11"), std::string::npos) << r.output;  // really under X11
  }
}

TEST(LeakCheck, TheSoundCardOpenedInTheBackgroundLeavesNothingBehind) {
  if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  // The machine's own sound card (or none: then it fails to open, on its thread, after the first
  // frame), not SDL's dummy driver.
  const RunResult r = run_checked(
      "env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER xvfb-run -a -s '-screen 0 1280x1024x24' "
      "'" ROUND_RUSH_EXE "' --no-save --frames 60");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
}

TEST(LeakCheck, ALeakOfOursStillFails) {
  const RunResult r = run_checked("'" LEAK_PROBE_EXE "'");
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("detected memory leaks"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("leak_probe.cpp"), std::string::npos) << r.output;
}
