// tools/sweep through the real round-rush: the merged report and tables do not depend on how the
// blocks were spread over jobs, and bad flags get a one-line answer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_command.h"

namespace {

// Runs the sweep script as a child process against the real game program and compares what it
// prints and writes when the same matches go to one job and to three. Each test makes its own
// temporary directory, sweep() builds the command line, and tables() cuts off the part of the
// output that changes with the wall time. The spreading test skips itself when the shell finds no
// parallel command; the flag test runs without that check.
bool has_parallel() {
  return std::system("command -v parallel >/dev/null 2>&1") == 0;
}

// `args` goes to the shell as it stands, so a caller must quote the paths in it, as the spreading
// test does.
RunResult sweep(const TempDir& dir, const std::string& args) {
  return run_command(
      std::string("python3 '") + SWEEP_SCRIPT + "' --binary '" + ROUND_RUSH_EXE + "' " + args, dir,
      false);
}

/// The output without its first line (the wall time) and the blank line after it.
std::string tables(const std::string& out) {
  const auto at = out.find("\n\n");
  return at == std::string::npos ? out : out.substr(at + 2);
}

}  // namespace

TEST(Sweep, TheMergedTableIsTheSameHoweverTheBlocksAreSpread) {
  if (!has_parallel()) GTEST_SKIP() << "GNU parallel is not installed (tools/setup.sh)";
  TempDir dir;
  // Seeds 40 to 44 in blocks of 2 make 2 + 2 + 1 matches, so three blocks, the last one short.
  const std::string common = "--matches 5 --seed 40 --block 2";
  const RunResult one = sweep(dir, common + " --jobs 1 --merged '" + (dir / "one.json").string() +
                                       "' --out '" + (dir / "one").string() + "'");
  ASSERT_EQ(one.status, 0) << one.err;
  const RunResult three =
      sweep(dir, common + " --jobs 3 --merged '" + (dir / "three.json").string() + "'");
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_NE(one.out.find("5 matches in 3 blocks of up to 2"), std::string::npos) << one.out;
  EXPECT_NE(tables(one.out).find("5 matches, "), std::string::npos) << one.out;
  EXPECT_EQ(tables(one.out), tables(three.out));
  EXPECT_EQ(read_file(dir / "one.json"), read_file(dir / "three.json"));
  const std::string merged = read_file(dir / "one.json");
  for (int seed = 40; seed < 45; ++seed)
    EXPECT_NE(merged.find("\"seed\": " + std::to_string(seed)), std::string::npos) << seed;
  EXPECT_EQ(merged.find("\"tutorial\": true"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "one" / "joblog"));
}

TEST(Sweep, BadFlagsAreRefusedInOneLine) {
  TempDir dir;
  // The last case starts on a valid seed; only its second match would need 2^64.
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"--matches 0", "--matches: 0 is less than 1"},
      {"--block x", "--block: 'x' is not a whole number"},
      {"--seed 0", "--seed: 0 is not between 1 and 2^64 - 1"},
      {"--seed 18446744073709551615 --matches 2", "the seed range passes 2^64 - 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = sweep(dir, c.args);
    // Bad flags exit with 2, a missing program with 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  const RunResult missing = run_command(
      std::string("python3 '") + SWEEP_SCRIPT + "' --binary /nonexistent/round-rush", dir, false);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no round-rush program there"), std::string::npos) << missing.err;
}
