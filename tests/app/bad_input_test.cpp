// Bad input to round-rush itself, through the real binary: flags out of range, report and
// recorded-script targets that are not plain files (devices, FIFOs, symbolic links, a full
// device), scripts that are too large or endless, a run stopped by a signal and a disk that fills
// while the game plays. Each answer is one clear line and the exit status says what happened.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/json.h"
#include "run_command.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

RunResult round_rush(const TempDir& dir, const std::string& args) {
  return run_command("'" ROUND_RUSH_EXE "' " + args, dir, false);
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}

bool is_report(const std::string& text) {
  const auto j = engine::parse_json(text);
  return j && j->is_object() && j->contains("profile_after");
}

TEST(BadInput, FlagsOutOfRangeAreOneLineAndStatusTwo) {
  struct Case {
    const char* args;
    const char* says;  // part of the one line on stderr
  };
  const Case cases[] = {
      {"--seconds nan", "--seconds: seconds of game time from 0 to 1000000, got nan"},
      {"--seconds inf", "got inf"},
      {"--seconds -1", "got -1"},
      {"--seconds 1e7", "got 1e7"},
      {"--seconds ''", "--seconds"},
      {"--seed 18446744073709551616", "a seed is at most 18446744073709551615"},
      {"--seed 99999999999999999999999", "a seed is at most 18446744073709551615"},
      {"--seed -1", "a seed cannot be negative"},
      {"--data-dir ''", "--data-dir: needs the name of a directory, got an empty one"},
      // Window flags are checked before a window opens (a demo run, to stay off the game).
      {"--demo --render-scale 0.1", "--render-scale: a render scale from 0.25 to 1, got 0.1"},
      {"--demo --render-scale 0", "got 0"},
      {"--demo --render-scale 1.5", "got 1.5"},
      {"--demo --render-scale nan", "got nan"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const bool windowed = std::string(c.args).find("--render-scale") != std::string::npos;
    const RunResult r =
        round_rush(dir, std::string(windowed ? "--no-save " : "--headless --no-save ") + c.args);
    EXPECT_EQ(r.status, 2) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
  // The largest seed is still a seed.
  const RunResult top =
      round_rush(dir, "--headless --no-save --frames 1 --seed 18446744073709551615 --report -");
  ASSERT_EQ(top.status, 0) << top.err;
  const auto report = engine::parse_json(top.out);
  ASSERT_TRUE(report);
  EXPECT_EQ((*report)["seed"].get<std::uint64_t>(), 18446744073709551615u);
}

// What a --report or --record-script path names before the run, and what it must be after.
enum class Target { REGULAR_FILE, MISSING_FILE, SYMLINK, DANGLING_SYMLINK, FIFO, DEV_NULL };

TEST(BadInput, ReportsAndRecordedScriptsAreWrittenToWhatThePathNames) {
  const struct {
    Target target;
    const char* what;
  } cases[] = {{Target::REGULAR_FILE, "an existing file"},
               {Target::MISSING_FILE, "a new file"},
               {Target::SYMLINK, "a symbolic link to a file"},
               {Target::DANGLING_SYMLINK, "a symbolic link to a file still to be made"},
               {Target::FIFO, "a FIFO with a reader"},
               {Target::DEV_NULL, "/dev/null"}};
  for (const bool recording : {false, true}) {
    for (const auto& c : cases) {
      TempDir dir;
      const fs::path target = dir / "target";
      fs::path named = target;
      std::thread reader;
      std::string read_back;
      switch (c.target) {
        case Target::REGULAR_FILE:
          write_file(target, "old");
          break;
        case Target::MISSING_FILE:
          break;
        case Target::SYMLINK:
          write_file(target, "old");
          named = dir / "link";
          fs::create_symlink("target", named);
          break;
        case Target::DANGLING_SYMLINK:
          named = dir / "link";
          fs::create_symlink("target", named);
          break;
        case Target::FIFO:
          ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
          reader = std::thread([&] { read_back = read_file(target); });
          break;
        case Target::DEV_NULL:
          named = "/dev/null";
          break;
      }
      const std::string args =
          recording
              ? "--headless --no-save --autopilot --frames 30 --record-script " + quoted(named)
              : "--headless --no-save --frames 1 --report " + quoted(named);
      const RunResult r = round_rush(dir, args);
      if (reader.joinable()) reader.join();
      const std::string label = std::string(c.what) + (recording ? " (recorded script)" : "");
      EXPECT_EQ(r.status, 0) << label << ": " << r.err;
      EXPECT_EQ(r.err, "") << label;
      auto written = [&](const std::string& text) {
        return recording ? text.rfind("# Recorded from the autopilot", 0) == 0 : is_report(text);
      };
      switch (c.target) {
        case Target::FIFO:
          EXPECT_TRUE(fs::is_fifo(target)) << label << ": the FIFO is still a FIFO";
          EXPECT_TRUE(written(read_back)) << label << ": " << read_back.substr(0, 80);
          break;
        case Target::DEV_NULL:
          EXPECT_TRUE(fs::is_character_file("/dev/null")) << label;
          break;
        default:
          if (named != target) {
            EXPECT_TRUE(fs::is_symlink(named)) << label << ": still a link";
          }
          EXPECT_TRUE(fs::is_regular_file(target)) << label;
          EXPECT_TRUE(written(read_file(target))) << label;
          EXPECT_FALSE(fs::exists(target.string() + ".part")) << label;
      }
    }
  }
}

TEST(BadInput, AReportOrScriptThatCannotBeWrittenIsStatusOne) {
  struct Case {
    const char* what;
    std::string args;
    const char* says;
  };
  TempDir dir;
  fs::create_directory(dir / "folder");
  const Case cases[] = {
      {"report to a full standard output", "--frames 1 --report - >/dev/full",
       "cannot write the report to standard output: No space left on device"},
      {"report to a full device", "--frames 1 --report /dev/full",
       "cannot write the report to /dev/full: No space left on device"},
      {"report to a directory", "--frames 1 --report " + quoted(dir / "folder"),
       "it is a directory"},
      {"report into a missing folder", "--frames 1 --report " + quoted(dir / "none" / "r.json"),
       "does not exist"},
      {"recorded script to a full device", "--autopilot --frames 30 --record-script /dev/full",
       "cannot write the recorded script to /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    // In a subshell, so that a redirection of standard output in the case wins over the capture.
    const RunResult r =
        run_command("( '" ROUND_RUSH_EXE "' --headless --no-save " + c.args + " )", dir, false);
    const std::string& err = r.err;
    EXPECT_EQ(r.status, 1) << c.what << ": " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
  }
}

TEST(BadInput, ScriptsTooLargeOrEndlessAreRefusedBeforeTheRun) {
  TempDir dir;
  write_file(dir / "bom.rrs", "\xEF\xBB\xBFwait 0.1\njump\n");
  {
    // Just past the limit: the size, not the content, is what is refused.
    std::string big;
    const std::string line = "wait 0.001\n";
    while (big.size() <= 64u * 1024 * 1024) big += line;
    write_file(dir / "big.rrs", big);
  }
  fs::create_directory(dir / "folder.rrs");
  struct Case {
    const char* what;
    std::string script;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"a byte order mark", (dir / "bom.rrs").string(), 0, ""},
      {"a script past 64 MB", (dir / "big.rrs").string(), 2,
       "cannot read the script: it is larger than 64 MB"},
      {"an endless device", "/dev/zero", 2,
       "/dev/zero: cannot read the script: it is larger than 64 MB"},
      {"a directory", (dir / "folder.rrs").string(), 2, "it is a directory"},
  };
  for (const Case& c : cases) {
    const RunResult r =
        round_rush(dir, "--headless --no-save --script " + quoted(fs::path(c.script)));
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
  }
}

/// Starts round-rush with `args`, its standard output into `out` and its standard error into
/// `err`; its process id.
pid_t spawn_round_rush(const std::vector<std::string>& args, const fs::path& out,
                       const fs::path& err) {
  std::vector<std::string> argv_text{ROUND_RUSH_EXE};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, ROUND_RUSH_EXE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(BadInput, ASignalStopsAHeadlessRunWhichStillWritesItsReport) {
  for (const int sig : {SIGINT, SIGTERM}) {
    TempDir dir;
    // The report on standard output, so the start's lines go to standard error, unbuffered: the
    // signal comes once the run is under way (its profile is open), not while it starts.
    const fs::path report = dir / "report.json";
    const fs::path err = dir / "err";
    const pid_t pid = spawn_round_rush(
        {"--headless", "--no-save", "--autopilot", "--matches", "1000", "--report", "-"}, report,
        err);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 3000 && read_file(err).find("Profile:") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, sig);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw)) << "signal " << sig << " killed it before it wrote its report";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + sig);
    const auto j = engine::parse_json(read_file(report));
    ASSERT_TRUE(j) << "signal " << sig;
    EXPECT_EQ((*j)["end"], "interrupted");
    EXPECT_GT((*j)["frames"].get<long>(), 0);
  }
}

TEST(BadInput, ADiskThatFillsWhileTheGamePlaysIsStatusOneAndTheReportShowsWhatWasStored) {
  // The store on a small file system of its own, filled up once the run has opened it. Needs a
  // mount namespace (root, or user namespaces): skipped where there is none.
  TempDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  const std::string exe = ROUND_RUSH_EXE;
  const std::string d = (disk / "data").string();
  const std::string script =
      "mount -t tmpfs -o size=256k tmpfs '" + disk.string() + "' || exit 77\n" + "'" + exe +
      "' --headless --frames 1 --data-dir '" + d + "' >/dev/null 2>&1 || exit 78\n" + "'" + exe +
      "' --headless --autopilot --matches 10 --data-dir '" + d + "' --report '" +
      (dir / "report.json").string() + "' 2>'" + (dir / "err").string() + "' >/dev/null &\n" +
      "pid=$!\n" + "while kill -0 $pid 2>/dev/null && [ ! -e '" + d +
      "/profile.db-wal' ]; do sleep 0.01; done\n" + "dd if=/dev/zero of='" + disk.string() +
      "/fill' bs=4k 2>/dev/null\n" + "wait $pid; echo $? > '" + (dir / "status").string() + "'\n";
  write_file(dir / "fill.sh", script);
  const std::string unshare = geteuid() == 0 ? "unshare -m sh " : "unshare -rm sh ";
  const RunResult r = run_command(unshare + quoted(dir / "fill.sh"), dir, true);
  if (r.status == 77 || r.status == 1) GTEST_SKIP() << "no mount namespace here: " << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string err = read_file(dir / "err");
  EXPECT_EQ(read_file(dir / "status"), "1\n") << err;
  EXPECT_NE(err.find("could not be saved"), std::string::npos) << err;
  const auto j = engine::parse_json(read_file(dir / "report.json"));
  ASSERT_TRUE(j) << err;
  // What the matches paid never reached the store: the report says what the store holds.
  int paid = 0;
  for (const auto& m : (*j)["matches"]) paid += m["coins_paid"].get<int>();
  const int before = (*j)["profile_before"]["coins_count"].get<int>();
  const int after = (*j)["profile_after"]["coins_count"].get<int>();
  EXPECT_LT(after, before + paid) << "profile_after holds coins the store never got";
}

}  // namespace
