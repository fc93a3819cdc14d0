// The shipped courses stay raceable: a bots-only round on each (one seed here; `course-trial`
// runs the full twenty) ends with every bot across the line, none held up for 20 s, and a median
// finish in the 40-120 s a round should last.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/bot_trial.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "test_world.h"

namespace {

TEST(CourseBalance, BotsAloneFinishEveryShippedCourse) {
  for (const auto& file : content::shipped_course_files()) {
    TestWorld w;  // a fresh profile and log for each course's round
    const auto r = content::CourseFile::read(file);
    ASSERT_TRUE(r.course) << file;
    const content::BotTrialResult t = content::run_bot_trial(*r.course, 7);
    const std::string name = r.course->name;
    EXPECT_EQ(static_cast<int>(t.finish_times.size()), t.bots) << name;
    EXPECT_LT(t.longest_stall, 20.0f) << name << ": stalled heading for " << t.stall_zone;
    std::vector<float> times = t.finish_times;
    ASSERT_FALSE(times.empty()) << name;
    std::sort(times.begin(), times.end());
    const float median = times[times.size() / 2];
    EXPECT_GE(median, 40.0f) << name;
    EXPECT_LE(median, 120.0f) << name;
  }
}

}  // namespace
