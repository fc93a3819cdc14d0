// Course files as a designer (or anyone) may write them: any text must either be refused with
// one-line errors naming the file, or give a course that builds into a scene and runs.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/course_builder.h"
#include "content/course_file.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet_log();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const content::CourseReadResult r = content::CourseFile::parse(text, "fuzz.json");
  if (r.course.has_value() == !r.errors.empty()) std::abort();  // a course or its errors
  for (const std::string& e : r.errors)
    if (e.rfind("fuzz.json: ", 0) != 0 || e.find('\n') != std::string::npos) std::abort();
  if (!r.course) return 0;
  engine::Scene scene;
  content::CourseBuilder::build(scene, *r.course, "Fuzz_Course");
  for (int i = 0; i < 3; ++i) scene.tick(1.0f / 60.0f);
  return 0;
}
