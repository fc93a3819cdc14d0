#include "content/course_catalog.h"

#include <cstdlib>

#include "content/course_file.h"

namespace content {

std::filesystem::path assets_dir() {
  if (const char* env = std::getenv("RR_ASSETS_DIR"); env && *env) return env;
  return RR_ASSETS_DIR;
}

std::vector<std::filesystem::path> shipped_course_files() {
  static const char* const kFiles[] = {"0_first_steps.json",   "1_candy_causeway.json",
                                       "2_harbour_hop.json",   "3_cog_works.json",
                                       "4_glacier_slide.json", "5_volcano_summit.json"};
  std::vector<std::filesystem::path> out;
  for (const char* f : kFiles) out.push_back(assets_dir() / "courses" / f);
  return out;
}

int check_courses(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  // An empty name is no file: a command line that gives the flag without files can hand one over.
  std::vector<std::filesystem::path> paths;
  for (const std::string& f : files)
    if (!f.empty()) paths.emplace_back(f);
  if (paths.empty()) paths = shipped_course_files();
  int status = 0;
  for (const auto& p : paths) {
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
