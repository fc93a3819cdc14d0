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

// Runs `command` with the leak check on and the suppressions file, capturing its output. The
// game's program cache lives in the test's folder (warm from the second run on, so loading from it
// is checked too); the driver's own shader cache starts empty at every run: when a software
// driver takes its pipeline code from that cache, the leak checker's own tracer crashes at the
// end of the run ("Tracer caught signal 11") and no leak check happens at all.
RunResult run_checked(const std::string& command) {
  static int runs = 0;
  const std::string driver_cache = test_dir() / ("driver_cache_" + std::to_string(++runs));
  std::filesystem::remove_all(driver_cache);
  return run_command("ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions='" LSAN_SUPPRESSIONS
                     "' SDL_AUDIODRIVER=dummy XDG_CACHE_HOME='" +
                         std::string(test_dir() / "cache") + "' MESA_SHADER_CACHE_DIR='" +
                         driver_cache + "' " + command,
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
