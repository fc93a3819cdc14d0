#pragma once
// The course file tests' fixture course.

#include <gtest/gtest.h>

#include <string>

#include "content/course_file.h"
#include "engine/storage/json.h"

/// The smallest good course: one straight piece with a checkpoint over its single spawn point and
/// two zones, the second looping on itself at the finish, then a turn that jogs by 45°.
inline engine::Json small_course() {
  return engine::Json::parse(R"({
    "name": "Fixture", "round": "tutorial",
    "spawn_points": [[0, 1.2, 2]],
    "elements": [
      {"piece": "straight", "length": 20, "head_point": {"offset": [0, 0, 20]},
       "checkpoints": [{"at": [0, 1.75, 3], "size": [10, 1.5, 6]}],
       "zones": [{"name": "a", "at": [0, 1.5, 3], "size": [8, 3, 4], "next": ["b"]},
                 {"name": "b", "at": [0, 1.5, 18], "size": [8, 3, 4], "next": ["b"]}]},
      {"piece": "turn", "width": 12, "head_point": {"offset": [4.24, 0, 10.24], "turn": 45}}
    ]})");
}

/// Each case (`what`, `mutate` on the small course, the one `error` line it must give after the
/// file name) read as "fixture.json": the course is refused with exactly that line.
template <typename Cases>
void expect_one_error_each(const Cases& cases) {
  for (const auto& c : cases) {
    engine::Json j = small_course();
    c.mutate(j);
    const auto r = content::CourseFile::parse(j.dump(), "fixture.json");
    EXPECT_FALSE(r.course) << c.what;
    ASSERT_EQ(r.errors.size(), 1u) << c.what << ": " << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.errors[0], std::string("fixture.json: ") + c.error) << c.what;
  }
}
