// course-trial: bots-only rounds on course files, for balancing them. Prints one line per course:
// how many bots finished, the median and spread of their finish times, knock-outs per round, and
// the longest time a bot went without getting further along.
//
//   course-trial [--rounds N] [--seed S] [--verbose] [FILE...]     (no files: the six shipped
//   courses)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "content/bot_trial.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"

namespace {

float percentile(std::vector<float> v, float p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const float at = p * static_cast<float>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<float>(lo));
}

}  // namespace

int main(int argc, char** argv) {
  // The racers read the profile for their skins; a trial keeps it in memory.
  engine::MemoryStore store;
  engine::ScopedStorage storage{store};
  int rounds = 20;
  bool verbose = false;
  unsigned long long seed = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: course-trial [--rounds N] [--seed S] [--verbose] [FILE...]\n");
      return 0;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty())
    for (const auto& f : content::shipped_course_files()) files.push_back(f.string());

  int status = 0;
  std::printf("%-22s %6s %8s %8s %8s %8s %8s %9s\n", "course", "finish", "median", "p10", "p90",
              "max", "deaths", "stall");
  for (const std::string& file : files) {
    const content::CourseReadResult r = content::CourseFile::read(file);
    if (!r.course) {
      for (const std::string& line : r.errors) std::fprintf(stderr, "%s\n", line.c_str());
      status = 2;
      continue;
    }
    int bots = 0, finished = 0, deaths = 0;
    float stall = 0;
    std::vector<float> times;
    std::map<std::string, int> where;
    std::string stall_zone;
    for (int k = 0; k < rounds; ++k) {
      const content::BotTrialResult t =
          content::run_bot_trial(*r.course, seed + static_cast<unsigned>(k));
      bots += t.bots;
      finished += static_cast<int>(t.finish_times.size());
      deaths += t.deaths;
      if (t.longest_stall > stall) {
        stall = t.longest_stall;
        stall_zone = t.stall_zone + " at " + engine::to_string(t.stall_position) + ", state " +
                     std::to_string(t.stall_state);
      }
      for (const std::string& z : t.death_zones) ++where[z];
      times.insert(times.end(), t.finish_times.begin(), t.finish_times.end());
    }
    const float rate = bots ? 100.0f * static_cast<float>(finished) / static_cast<float>(bots) : 0;
    std::printf("%-22s %5.1f%% %7.1fs %7.1fs %7.1fs %7.1fs %8.1f %8.1fs\n", r.course->name.c_str(),
                rate, percentile(times, 0.5f), percentile(times, 0.1f), percentile(times, 0.9f),
                percentile(times, 1.0f), static_cast<float>(deaths) / static_cast<float>(rounds),
                stall);
    if (verbose) {
      std::printf("  longest stall heading for %s\n", stall_zone.c_str());
      for (const auto& [zone, n] : where)
        std::printf("  %4d knock-outs heading for %s\n", n, zone.c_str());
    }
    std::fflush(stdout);
  }
  return status;
}
