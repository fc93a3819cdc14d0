// Course files that are well formed but ask for what no course needs (shots every 1e-30 s, a
// million coins, thousands of hazards or zones, a finish no racer can reach, numbers past 64 bits)
// are refused with one line naming the file and the element; paths that are no course file say
// what they are.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "content/course_catalog.h"
#include "content/course_file.h"
#include "engine/storage/json.h"
#include "small_course.h"
#include "temp_dir.h"

namespace {

using engine::Json;

// Breaks a small valid course in one way per case and checks that the reader refuses it with a
// single error naming the element at fault. The table holds the case's description, the edit of
// the course's JSON and the expected text, and one test runs the whole table. The other tests
// check the opposite side, a course close to the limits that must pass, then files refused before
// their content counts as a course, and the line printed for a good course. Numbers in the
// messages are compared as text, so their formatting matters as well.
Json repeated(const Json& item, std::size_t n) {
  Json a = Json::array();
  for (std::size_t i = 0; i < n; ++i) a.push_back(item);
  return a;
}

// A straight piece of 20 m that the next one follows.
Json straight() {
  return Json::parse(
      R"({"piece": "straight", "length": 20, "head_point": {"offset": [0, 0, 20]}})");
}

// `mutate` is a plain function pointer, so the lambdas in the table cannot capture anything; each
// edits the JSON it is handed in place.
struct Case {
  const char* what;
  void (*mutate)(Json&);
  const char* error;  // the one error line, after "fixture.json: "
};

const Case kCases[] = {
    {"a gun firing every 1e-5 s",
     [](Json& j) {
       j["elements"][0]["guns"] = Json::parse(R"([{"at": [0, 1, 5], "interval": 1e-5}])");
     },
     "/elements/0/guns/0/interval: must be between 0.1 and 3600, got 1e-05"},
    {"a cannon firing every 1e-30 s",
     [](Json& j) {
       j["elements"][0]["cannons"] = Json::parse(R"([{"at": [0, 1, 5], "interval": 1e-30}])");
     },
     "/elements/0/cannons/0/interval: must be between 0.1 and 3600, got 1e-30"},
    {"a cannon firing every 0 s",
     [](Json& j) {
       j["elements"][0]["cannons"] = Json::parse(R"([{"at": [0, 1, 5], "interval": 0}])");
     },
     "/elements/0/cannons/0/interval: must be between 0.1 and 3600, got 0"},
    {"1000 cannons in one element",
     [](Json& j) {
       j["elements"][0]["cannons"] =
           repeated(Json::parse(R"({"at": [0, 1, 5], "interval": 1})"), 1000);
     },
     "/elements/0/cannons: 1000 entries, at most 16"},
    {"5000 overlapping spinners",
     [](Json& j) {
       j["elements"][0]["spinners"] = repeated(Json::parse(R"({"at": [0, 1, 5]})"), 5000);
     },
     "/elements/0/spinners: 5000 entries, at most 16"},
    {"hazards spread over the elements past the course's bound",
     [](Json& j) {
       // 13 straights of 15 bumpers: 195, past 192 in the 13th.
       Json& elements = j["elements"];
       // The turn is taken out and put back at the end, so that it stays the last element. The
       // straights become elements 1 to 13: the first twelve hold 12 * 15 = 180 bumpers and the
       // next brings 195, hence index 13 in the error. With 15 in each, no straight draws an error
       // about its own count.
       Json turn = elements[1];
       elements.erase(1);
       for (int i = 0; i < 13; ++i) {
         Json s = straight();
         s["bumpers"] = repeated(Json::parse(R"({"at": [0, 0, 10]})"), 15);
         elements.push_back(s);
       }
       elements.push_back(turn);
     },
     "/elements/13/bumpers: the course's hazards, pads and bumpers pass 192 here; a course holds "
     "at most 192"},
    {"10000 zones (100000 are past the file size limit already)",
     [](Json& j) {
       // The zones also share one name, yet only their number is reported.
       j["elements"][1]["zones"] =
           repeated(Json::parse(R"({"name": "c", "at": [0, 1.5, 3], "next": ["c"]})"), 10000);
     },
     "/elements/1/zones: 10000 entries, at most 64"},
    {"65 coins in one element",
     [](Json& j) { j["elements"][0]["coins"] = repeated(Json::parse(R"({"at": [0, 1, 5]})"), 65); },
     "/elements/0/coins: 65 entries, at most 64"},
    {"a size past 200 m", [](Json& j) { j["elements"][0]["length"] = 5000; },
     "/elements/0/length: must be at most 200, got 5000"},
    {"a coordinate far off the course",
     [](Json& j) { j["elements"][0]["coins"] = Json::parse(R"([{"at": [0, 1, 1e7]}])"); },
     "/elements/0/coins/0/at/2: must be between -1000 and 1000, got 1e+07"},
    {"a spinner turning 10000 degrees a second",
     [](Json& j) {
       j["elements"][0]["spinners"] = Json::parse(R"([{"at": [0, 1, 5], "speed": 1e4}])");
     },
     "/elements/0/spinners/0/speed: must be between -1080 and 1080, got 10000"},
    {"the finish on a tower",
     [](Json& j) {
       j["elements"][1]["head_point"]["offset"] = Json::array({6, 30, 6});
     },
     "/elements/1/head_point/offset: the finish begins 30.0 m above the floor; no racer climbs "
     "more than 4.0 m at once, so the finish cannot be reached"},
    {"the finish far off the last floor",
     [](Json& j) {
       // The message says 34.0 m for an offset of 40, so the distance counts from the edge of the
       // floor and not from where the piece starts.
       j["elements"][1]["head_point"]["offset"] = Json::array({40, 0, 6});
       j["elements"][1]["head_point"]["turn"] = 0;
     },
     "/elements/1/head_point/offset: the finish begins 34.0 m from the floor; no racer jumps "
     "farther than 10.0 m, so the finish cannot be reached"},
    {"a gap of 15 m",
     [](Json& j) {
       // Inserted between the fixture's two elements, so the gap itself is element 1.
       j["elements"].insert(
           j["elements"].begin() + 1,
           Json::parse(R"({"piece": "gap", "head_point": {"offset": [0, 0, 15]}})"));
     },
     "/elements/1/head_point/offset: the next piece begins 15.0 m from the floor across the gap; "
     "no racer jumps farther than 10.0 m, so the finish cannot be reached"},
    {"two gaps of 6 m in a row",
     [](Json& j) {
       // Either gap alone is within the 10 m a racer can jump. With no floor between them they add
       // up to 12 m, and the error falls on the second, element 2, where the sum passes the limit.
       const Json gap = Json::parse(R"({"piece": "gap", "head_point": {"offset": [0, 0, 6]}})");
       j["elements"].insert(j["elements"].begin() + 1, gap);
       j["elements"].insert(j["elements"].begin() + 1, gap);
     },
     "/elements/2/head_point/offset: the next piece begins 12.0 m from the floor across the gap; "
     "no racer jumps farther than 10.0 m, so the finish cannot be reached"},
    {"a straight that ends 8 m up",
     [](Json& j) {
       // The height is reported on the straight, since its head point decides where the next piece
       // begins.
       j["elements"][0]["head_point"]["offset"] = Json::array({0, 8, 20});
     },
     "/elements/0/head_point/offset: the next piece begins 8.0 m above the floor; no racer "
     "climbs more than 4.0 m at once, so the finish cannot be reached"},
    {"bullets at 2^63",
     [](Json& j) {
       // One more than the largest signed 64-bit number. It still fits an unsigned one, so the
       // message can show every digit.
       j["elements"][0]["guns"] =
           Json::parse(R"([{"at": [0, 1, 5], "bullets": 9223372036854775808}])");
     },
     "/elements/0/guns/0/bullets: must be between 1 and 32, got 9223372036854775808 (out of "
     "range)"},
    {"bullets at 2^64",
     [](Json& j) {
       // Too large even for an unsigned 64-bit number, so it is shown as a rounded floating-point
       // value.
       j["elements"][0]["guns"] =
           Json::parse(R"([{"at": [0, 1, 5], "bullets": 18446744073709551616}])");
     },
     "/elements/0/guns/0/bullets: must be between 1 and 32, got 1.8446744073709552e+19 (out of "
     "range)"},
    {"bullets at 2^64 - 1",
     [](Json& j) {
       // The largest unsigned 64-bit number; turned into a signed one it would wrap to -1, and the
       // message must show the number as written.
       j["elements"][0]["guns"] =
           Json::parse(R"([{"at": [0, 1, 5], "bullets": 18446744073709551615}])");
     },
     "/elements/0/guns/0/bullets: must be between 1 and 32, got 18446744073709551615 (out of "
     "range)"},
    {"bullets at -2^63 - 1",
     [](Json& j) {
       // One below the smallest signed 64-bit number, so this too is shown rounded.
       j["elements"][0]["guns"] =
           Json::parse(R"([{"at": [0, 1, 5], "bullets": -9223372036854775809}])");
     },
     "/elements/0/guns/0/bullets: must be between 1 and 32, got -9.223372036854776e+18 (out of "
     "range)"},
};

TEST(CourseBounds, WhatNoCourseNeedsIsOneLineNamingTheElement) {
  expect_one_error_each(kCases);
}

TEST(CourseBounds, TheFixtureAndTheJumpsACourseMakesPass) {
  // A gap of 3.5 m and a step of 3 m up pass, as the shipped courses' do.
  Json j = small_course();
  // Done first, while index 1 is still the place right after the straight.
  j["elements"].insert(j["elements"].begin() + 1,
                       Json::parse(R"({"piece": "gap", "head_point": {"offset": [0, 0, 3.5]}})"));
  j["elements"][0]["head_point"]["offset"] = Json::array({0, 3, 20});
  // 0.1 s is the shortest interval the error messages above allow, so the bound itself must pass.
  j["elements"][0]["guns"] = Json::parse(R"([{"at": [0, 1, 5], "interval": 0.1}])");
  const auto r = content::CourseFile::parse(j.dump(), "fixture.json");
  EXPECT_TRUE(r.course) << (r.errors.empty() ? "" : r.errors[0]);
}

TEST(CourseBounds, FilesThatAreNoCourseSayWhatTheyAre) {
  TempDir dir;
  // The name ends in .json like that of a course, so only a look at the path itself can tell that
  // it is a directory.
  std::filesystem::create_directory(dir / "folder.json");
  {
    // 2.3 million coins: refused by its size before anything is read into memory.
    std::string huge = R"({"name": "Huge", "round": 0, "elements": [{"coins": [)";
    while (huge.size() < 2 * 1024 * 1024) huge += R"({"at": [0, 1, 5]},)";
    // The comma after the last coin makes this invalid JSON as well. The expected error speaks of
    // the size alone, so the size has to be checked before the parser runs.
    write_file(dir / "huge.json", huge + "]}]}");
  }
  {
    // A round nested 100,000 levels deep: under the size limit, and once a crash of the reader.
    std::string deep = small_course().dump();
    // Built with the same dump() as the whole course, so that the text can be found in it. The
    // check below stops the test if it is not, because replace() throws on a position of npos.
    const std::string round = "\"round\":" + small_course()["round"].dump();
    ASSERT_NE(deep.find(round), std::string::npos);
    // About 200,000 brackets stay well under 1024 KB, so the nesting rule has to refuse this file
    // and not the size rule.
    deep.replace(deep.find(round), round.size(),
                 "\"round\":" + std::string(100000, '[') + std::string(100000, ']'));
    write_file(dir / "deep.json", deep);
  }
  const std::string folder = (dir / "folder.json").string();
  const std::string huge = (dir / "huge.json").string();
  const std::string deep = (dir / "deep.json").string();
  struct FileCase {
    std::string path;
    std::string error;
  };
  // /dev/zero never ends, so the reader has to stop at the limit by itself and cannot wait for the
  // end of the file.
  const FileCase cases[] = {
      {folder, folder + ": is a directory, not a course file"},
      {huge, huge + ": /: the file is larger than 1024 KB; no course needs that much"},
      {"/dev/zero", "/dev/zero: /: the file is larger than 1024 KB; no course needs that much"},
      {deep, deep + ": /: not valid JSON: values are nested deeper than 64 levels"},
  };
  for (const FileCase& c : cases) {
    const auto r = content::CourseFile::read(c.path);
    ASSERT_EQ(r.errors.size(), 1u) << c.path;
    EXPECT_EQ(r.errors[0], c.error);
  }
}

TEST(CourseBounds, TheOkLineShowsControlCharactersAsEscapes) {
  TempDir dir;
  Json j = small_course();
  // The hex escape ends at the bracket, which is no hex digit, so the name holds a real escape
  // character followed by "[2J", which clears the screen on many terminals. dump() writes it in
  // JSON's escaped form, and reading the file brings the raw characters back.
  j["name"] = "Bad\x1b[2Jname\nline";
  write_file(dir / "course.json", j.dump());
  std::ostringstream out, err;
  EXPECT_EQ(content::check_courses({(dir / "course.json").string()}, out, err), 0) << err.str();
  // The doubled backslashes stand for single ones in the output: the escape character and the line
  // break must appear as visible text, which keeps the report on one line.
  EXPECT_NE(out.str().find(": ok (Bad\\x1b[2Jname\\nline, 2 elements, 1 spawn point)\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

}  // namespace
