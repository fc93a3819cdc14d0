// The whole game run by round-rush itself, headless: the autopilot from the main menu through a
// match and back, an input script through the tutorial, a bad script line, and the report's
// determinism (one seed one report, headless or in a window; another seed another report; one
// script one report, headless, in a window, or through the window's event queue).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/storage/json.h"
#include "run_command.h"

namespace {

/// Runs round-rush with `args` (after `env`), its standard output and error kept apart.
RunResult round_rush(const TempDir& dir, const std::string& args, const std::string& env = "") {
  return run_command(env + " '" ROUND_RUSH_EXE "' " + args, dir, false);
}

engine::Json parse(const std::string& text) {
  auto j = engine::parse_json(text);
  EXPECT_TRUE(j.has_value()) << text.substr(0, 400);
  return j ? *j : engine::Json::object();
}

/// The profile as stored in `data_dir`: a one-frame run reports what it read at start-up.
engine::Json stored_profile(const TempDir& dir, const std::string& data_dir) {
  const RunResult r =
      round_rush(dir, "--headless --frames 1 --data-dir '" + data_dir + "' --report -");
  EXPECT_EQ(r.status, 0) << r.err;
  return parse(r.out)["profile_before"];
}

/// The autopilot's play of the tutorial on a fresh profile, recorded once with --record-script
/// (the play button, the race on the stick and the jump button, the winner screen's collect
/// button), and the report of that run.
struct RecordedTutorial {
  TempDir dir;
  std::string script = dir / "tutorial.rrs";
  RunResult run;
  RecordedTutorial() {
    run = round_rush(dir, "--headless --no-save --autopilot --record-script '" + script +
                              "' --report '" + (dir / "recorded.json").string() + "'");
  }
  std::string report() const { return read_file(dir / "recorded.json"); }
};

const RecordedTutorial& recorded_tutorial() {
  static const RecordedTutorial recorded;
  return recorded;
}

int sum(const engine::Json& matches, const char* field) {
  int total = 0;
  for (const auto& m : matches) total += m[field].get<int>();
  return total;
}

}  // namespace

TEST(HeadlessGame, TheAutopilotPlaysFromTheMainMenuToAResultAndBack) {
  TempDir dir;
  const std::string data = dir / "profile";
  // A fresh profile: the first match is the tutorial, the second a real one.
  const RunResult r =
      round_rush(dir, "--headless --autopilot --matches 2 --seed 3 --data-dir '" + data +
                          "' --report '" + (dir / "report.json").string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const engine::Json report = parse(read_file(dir / "report.json"));
  EXPECT_EQ(report["end"], "work_done") << "back on the main menu after the matches asked for";
  EXPECT_EQ(report["input"], "autopilot");
  const auto& matches = report["matches"];
  ASSERT_EQ(matches.size(), 2u);

  const auto& tutorial = matches[0];
  EXPECT_TRUE(tutorial["tutorial"].get<bool>());
  EXPECT_EQ(tutorial["seed"], 3);
  EXPECT_EQ(tutorial["outcome"], "won");
  EXPECT_EQ(tutorial["coins_paid"], 25);
  EXPECT_EQ(tutorial["crowns_paid"], 1);

  const auto& match = matches[1];
  EXPECT_FALSE(match["tutorial"].get<bool>());
  EXPECT_EQ(match["seed"], 4) << "match k plays with seed + k";
  ASSERT_FALSE(match["rounds"].empty());
  const auto& first = match["rounds"][0];
  EXPECT_EQ(first["round"], 0);
  EXPECT_TRUE(first["course"] == 1 || first["course"] == 2) << first["course"];
  EXPECT_EQ(first["racers_count"], 16);
  EXPECT_EQ(first["slots"], 12);
  int finishers = 0;
  for (const auto& racer : first["racers"])
    if (!racer["finish_time"].is_null()) ++finishers;
  EXPECT_GT(finishers, 0);
  const auto& last = match["rounds"].back();
  EXPECT_FALSE(last["result_form"].is_null()) << "every match ends on a result screen";
  EXPECT_TRUE(match["outcome"] == "won" || match["outcome"] == "lost" || match["outcome"] == "left")
      << match["outcome"];

  // What the report says was paid is what the stored profile gained.
  const int before = report["profile_before"]["coins_count"];
  const int after = report["profile_after"]["coins_count"];
  EXPECT_EQ(after - before, sum(matches, "coins_paid"));
  EXPECT_EQ(stored_profile(dir, data), report["profile_after"]);
  EXPECT_TRUE(report["profile_after"]["tuto_done"].get<bool>());
}

TEST(HeadlessGame, AScriptPlaysTheTutorialAndTheStoredProfileGainsItsReward) {
  TempDir dir;
  const RecordedTutorial& recorded = recorded_tutorial();
  ASSERT_EQ(recorded.run.status, 0) << recorded.run.err;
  const std::string& script = recorded.script;
  const std::string text = read_file(script);
  EXPECT_NE(text.find("\ntap GlobalCanvas/MainMenu/Play\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nstick "), std::string::npos);
  EXPECT_NE(text.find("\npress jump\n"), std::string::npos) << "the tutorial has a gap to jump";
  EXPECT_NE(text.find("\ntap GlobalCanvas/GameplayUI/Result/"), std::string::npos);

  // Played on a profile of its own, the script wins the tutorial as the autopilot did.
  const std::string data = dir / "profile";
  const engine::Json before = stored_profile(dir, data);
  const RunResult r = round_rush(dir, "--headless --data-dir '" + data + "' --script '" + script +
                                          "' --report '" + (dir / "report.json").string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const engine::Json report = parse(read_file(dir / "report.json"));
  EXPECT_EQ(report["end"], "work_done");
  EXPECT_EQ(report["input"], "script");
  ASSERT_EQ(report["matches"].size(), 1u);
  EXPECT_EQ(report["matches"][0]["outcome"], "won") << "and back on the main menu";
  const auto& round = report["matches"][0]["rounds"][0];
  EXPECT_EQ(round["round"], -1);
  EXPECT_EQ(round["ending"], "won");
  EXPECT_EQ(round["result_form"], "WIN");
  EXPECT_EQ(round["racers"][0]["place"], 1);
  const engine::Json original = parse(recorded.report());
  EXPECT_EQ(round["racers"][0]["finish_time"],
            original["matches"][0]["rounds"][0]["racers"][0]["finish_time"])
      << "a recorded script replays the same race";

  const engine::Json after = stored_profile(dir, data);
  EXPECT_EQ(after["coins_count"].get<int>(), before["coins_count"].get<int>() + 25);
  EXPECT_EQ(after["crowns_count"].get<int>(), before["crowns_count"].get<int>() + 1);
  EXPECT_TRUE(after["tuto_done"].get<bool>());
}

TEST(HeadlessGame, TheBrowserSmokeTestsRecordedTutorialStillWinsIt) {
  // The browser's smoke test plays this recording by touches in the page; a course or a control
  // that changes under it shows here first, with a word on how to record it again.
  TempDir dir;
  const RunResult r =
      round_rush(dir, "--headless --no-save --script '" RR_WEB_TUTORIAL_SCRIPT "' --report -");
  const char* again =
      "; record it again: round-rush --headless --no-save --autopilot --matches 1 --seed 1 "
      "--record-script FILE (see web/README.md)";
  ASSERT_EQ(r.status, 0) << r.err << again;
  const engine::Json report = parse(r.out);
  EXPECT_EQ(report["end"], "work_done") << again;
  ASSERT_EQ(report["matches"].size(), 1u) << again;
  EXPECT_TRUE(report["matches"][0]["tutorial"].get<bool>());
  EXPECT_EQ(report["matches"][0]["outcome"], "won") << again;
  EXPECT_EQ(report["matches"][0]["coins_paid"], 25);
  EXPECT_EQ(report["matches"][0]["crowns_paid"], 1);
}

TEST(HeadlessGame, ABadScriptLineIsOneErrorNamingFileAndLineAndNothingRuns) {
  TempDir dir;
  const std::string script = dir / "play.rrs";
  std::ofstream(script) << "wait-for GlobalCanvas/MainMenu/Play\nwait 1\nstick 0 0 2\n";
  const RunResult r = round_rush(dir, "--headless --no-save --script '" + script + "' --report '" +
                                          (dir / "report.json").string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "round-rush: " + script + ":3: the stick direction 0 0 points nowhere\n");
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "report.json")) << "nothing ran, nothing to report";

  // A line the running game cannot serve ends the run with status 1, naming the line.
  std::ofstream(script) << "wait 0.5\ntap GlobalCanvas/MainMenu/No_Such_Button\n";
  const RunResult missing = round_rush(dir, "--headless --no-save --script '" + script + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(script + ":2: no active UI object at "
                                      "'GlobalCanvas/MainMenu/No_Such_Button' to tap"),
            std::string::npos)
      << missing.err;
}

TEST(HeadlessGame, BadFlagsAreOneLineAndStatusTwo) {
  TempDir dir;
  for (const std::string args :
       {"--bogus", "--headless --matches 3", "--seed x", "--seed -1", "--headless --seed=-5",
        "--matches 0 "
        "--autopilot",
        "--headless --width 300", "--script"}) {
    const RunResult r = round_rush(dir, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.rfind("round-rush: ", 0), 0u) << args << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
  const RunResult unwritable =
      round_rush(dir, "--headless --no-save --autopilot --report /no/such/dir/report.json");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("/no/such/dir/report.json"), std::string::npos);
}

TEST(HeadlessGame, ABrokenCourseFileStopsTheGameWithStatusTwoNamingTheFile) {
  TempDir dir;
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::create_directories(assets / "courses");
  for (const auto& f : std::filesystem::directory_iterator(RR_SHIPPED_COURSES))
    std::filesystem::copy_file(f.path(), assets / "courses" / f.path().filename());
  const std::string broken = (assets / "courses" / "3_cog_works.json").string();
  std::ofstream(broken, std::ios::trunc) << "{ \"name\": \"Cog Works\", \"round\": 1, ";
  const std::string env = "RR_ASSETS_DIR='" + assets.string() + "'";
  for (const std::string args : {"--headless --no-save --frames 1", "--no-save --frames 1"}) {
    const RunResult r = round_rush(dir, args, env + " SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
    EXPECT_NE(r.err.find("round-rush: " + broken + ": "), std::string::npos)
        << args << ": " << r.err;
  }
}

TEST(HeadlessGame, OneSeedGivesOneReportHeadlessOrWindowedAnotherSeedAnother) {
  TempDir dir;
  // The tutorial and the start of a real round, so the bots and their random draws take part.
  const std::string play = "--no-save --autopilot --matches 2 --seconds 55 --report - ";
  const RunResult a = round_rush(dir, "--headless " + play + "--seed 5");
  const RunResult b = round_rush(dir, "--headless " + play + "--seed 5");
  const RunResult c = round_rush(dir, "--headless " + play + "--seed 6");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_FALSE(a.out.empty());
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out, c.out);
  const engine::Json report = parse(a.out);
  ASSERT_EQ(report["matches"].size(), 2u) << "the run reached the second match";
  EXPECT_EQ(report["matches"][1]["rounds"][0]["racers_count"], 16);

  // The same game drawn in a window (SDL's offscreen driver), as fast as it draws.
  const RunResult w = round_rush(dir, "--fast " + play + "--seed 5", "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_EQ(w.out, a.out);
}

TEST(HeadlessGame, TheTutorialScriptPlaysTheSameGameThroughTheWindowsEventQueue) {
  // Through --window-input every tap, stick drag and jump of the script goes into SDL's queue as
  // a touch and comes back through the window's event handling, in the frame the script line
  // runs: the replay is the headless one byte for byte, and the tutorial is won.
  const RecordedTutorial& recorded = recorded_tutorial();
  ASSERT_EQ(recorded.run.status, 0) << recorded.run.err;
  TempDir dir;
  const std::string play = "--no-save --script '" + recorded.script + "' --report - ";
  const RunResult headless = round_rush(dir, "--headless " + play);
  ASSERT_EQ(headless.status, 0) << headless.err;
  const engine::Json report = parse(headless.out);
  EXPECT_EQ(report["end"], "work_done");
  ASSERT_EQ(report["matches"].size(), 1u);
  const auto& tutorial = report["matches"][0];
  EXPECT_TRUE(tutorial["tutorial"].get<bool>());
  EXPECT_EQ(tutorial["outcome"], "won");
  EXPECT_EQ(tutorial["rounds"][0]["result_form"], "WIN") << "the winner screen was shown";
  EXPECT_TRUE(report["profile_after"]["tuto_done"].get<bool>());

  for (const std::string route : {"", "--window-input "}) {
    const RunResult w = round_rush(dir, "--fast " + route + play, "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(w.status, 0) << route << w.err;
    EXPECT_EQ(w.out, headless.out) << "in a window " << route;
  }
}

namespace {

TEST(HeadlessGame, APausedAndResumedScriptPlaysTheSameGameAsTheUnpausedOne) {
  // Escape opens the pause menu at the race's first stick line; 5 s later Escape resumes. Game
  // time stood still meanwhile: the report is the unpaused one's but for the frames drawn.
  const RecordedTutorial& recorded = recorded_tutorial();
  ASSERT_EQ(recorded.run.status, 0) << recorded.run.err;
  TempDir dir;
  std::string text = read_file(recorded.script);
  const std::size_t stick = text.find("\nstick ");
  ASSERT_NE(stick, std::string::npos);
  const std::size_t after = text.find('\n', stick + 1) + 1;
  text.insert(after, "key escape\nwait 5\nkey escape\n");
  const std::string paused_script = dir / "paused.rrs";
  write_file(paused_script, text);

  const RunResult straight =
      round_rush(dir, "--headless --no-save --script '" + recorded.script + "' --report -");
  const RunResult paused =
      round_rush(dir, "--headless --no-save --script '" + paused_script + "' --report -");
  ASSERT_EQ(straight.status, 0) << straight.err;
  ASSERT_EQ(paused.status, 0) << paused.err;
  engine::Json a = parse(straight.out);
  engine::Json b = parse(paused.out);
  EXPECT_EQ(b["frames"].get<long>(), a["frames"].get<long>() + 300) << "5 s of paused frames";
  for (engine::Json* j : {&a, &b}) {
    j->erase("frames");
    j->erase("script");
  }
  EXPECT_EQ(a, b);
  EXPECT_EQ(b["matches"][0]["outcome"], "won");
}

}  // namespace
