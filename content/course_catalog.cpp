/*
 * Locates the game's course data and runs a batch check over it. The path helpers build on one
 * data directory, and the check sends each file by its name to either the round table reader or
 * the course reader. Both readers hand back a parsed result or error lines, which become text on
 * two streams and one exit status.
 */
#include "content/course_catalog.h"

#include <cstdlib>

#include "content/course_file.h"
#include "content/round_table_file.h"

namespace content {

std::filesystem::path assets_dir() {
  // A variable that is set but empty counts as unset, so paths don't turn relative to the working
  // directory.
  if (const char* env = std::getenv("RR_ASSETS_DIR"); env && *env) return env;
  return RR_ASSETS_DIR;
}

std::vector<std::filesystem::path> shipped_course_files() {
  // Position is the course's index, and the list's length is the course count given to the round
  // table reader.
  static const char* const kFiles[] = {"0_first_steps.json",   "1_candy_causeway.json",
                                       "2_harbour_hop.json",   "3_cog_works.json",
                                       "4_glacier_slide.json", "5_volcano_summit.json"};
  std::vector<std::filesystem::path> out;
  for (const char* f : kFiles) out.push_back(assets_dir() / "courses" / f);
  return out;
}

std::filesystem::path shipped_round_table_file() {
  return assets_dir() / "round_table.json";
}

bool is_round_table_file(const std::filesystem::path& path) {
  // Searching backwards from position 0 can match only at the start: "round_table_2.json" passes,
  // "my_round_table.json" does not.
  return path.filename().string().rfind("round_table", 0) == 0;
}

namespace {

// Checks one round table; true when it is good.
bool check_round_table(const std::filesystem::path& p, std::ostream& out, std::ostream& err) {
  const int courses = static_cast<int>(shipped_course_files().size());
  const RoundTableReadResult r = RoundTableFile::read(p, courses);
  for (const std::string& line : r.errors) err << line << '\n';
  if (!r.table) return false;
  out << printable(p.string()) << ": ok (round table, " << r.table->rounds.size()
      << (r.table->rounds.size() == 1 ? " round)\n" : " rounds)\n");
  return true;
}

}  // namespace

int check_courses(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  // An empty name is no file: a command line that gives the flag without files can hand one over.
  std::vector<std::filesystem::path> paths;
  for (const std::string& f : files)
    if (!f.empty()) paths.emplace_back(f);
  // Tests the filtered list, so a lone empty name also selects the shipped set.
  if (paths.empty()) {
    paths = shipped_course_files();
    paths.push_back(shipped_round_table_file());
  }
  int status = 0;
  for (const auto& p : paths) {
    if (is_round_table_file(p)) {
      // A failure sets the status without ending the loop, so later files are still checked.
      if (!check_round_table(p, out, err)) status = 2;
      continue;
    }
    const CourseReadResult r = CourseFile::read(p);
    for (const std::string& line : r.errors) err << line << '\n';
    if (r.course)
      out << printable(p.string()) << ": ok (" << printable(r.course->name) << ", "
          << r.course->elements.size() << " elements, " << r.course->spawn_points.size()
          << (r.course->spawn_points.size() == 1 ? " spawn point)\n" : " spawn points)\n");
    else
      status = 2;
  }
  return status;
}

}  // namespace content
