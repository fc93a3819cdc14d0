#pragma once
// Running a program (round-rush, mostly) from a test, in a temporary directory of the test's own
// (`TempDir`, from the test support): the program's exit status with what it printed.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "temp_dir.h"

/// What a finished program left: its exit status and its output.
struct RunResult {
  /// The exit status, or -1 when it did not exit normally (a signal).
  int status = -1;
  /// Standard output, when the streams were kept apart.
  std::string out;
  /// Standard error, when the streams were kept apart.
  std::string err;
  /// Both streams as they were written, when they were merged.
  std::string output;
};

/// Runs `command` through the shell, its output captured in files in `dir`: standard output and
/// error apart (`out`, `err`) or, when `merged`, together in the order written (`output`).
inline RunResult run_command(const std::string& command, const TempDir& dir, bool merged) {
  RunResult r;
  const std::string out = dir / "run.out";
  const std::string err = dir / "run.err";
  const std::string cmd =
      command + " >'" + out + "' " + (merged ? std::string("2>&1") : "2>'" + err + "'");
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (merged) {
    r.output = read_file(out);
  } else {
    r.out = read_file(out);
    r.err = read_file(err);
  }
  return r;
}

/// Whether xvfb-run is installed (tools/setup.sh installs it; a test without it skips).
inline bool has_xvfb() {
  return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}
