// The pieces of a headless start that grow with the game's content: reading and checking the six
// shipped courses, parsing their JSON (the game's reader against nlohmann's own parser over the
// same text), and building the whole game scene on a fresh profile. The start itself is timed
// from outside, as a player meets it (a process pinned to one core, many runs, the median):
//   /usr/bin/time -f "%e s" taskset -c 11 build/app/round-rush --headless --no-save --frames 1
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/game_scene.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "engine/storage/json.h"
#include "test_world.h"

namespace {

std::vector<std::string> shipped_course_texts() {
  std::vector<std::string> texts;
  for (const auto& path : content::shipped_course_files()) {
    std::ifstream in(path, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

std::int64_t total_size(const std::vector<std::string>& texts) {
  std::int64_t n = 0;
  for (const std::string& t : texts) n += static_cast<std::int64_t>(t.size());
  return n;
}

/// The six shipped course files read from disk and checked, as every start does.
void BM_ReadShippedCourses(benchmark::State& state) {
  const auto files = content::shipped_course_files();
  for (auto _ : state)
    for (const auto& f : files) {
      content::CourseReadResult r = content::CourseFile::read(f);
      if (!r.course) state.SkipWithError("a shipped course does not read");
      benchmark::DoNotOptimize(r);
    }
  state.SetBytesProcessed(state.iterations() * total_size(shipped_course_texts()));
}
BENCHMARK(BM_ReadShippedCourses)->Unit(benchmark::kMicrosecond);

/// The same six texts through the game's JSON reader.
void BM_ParseCourseJson_Game(benchmark::State& state) {
  const auto texts = shipped_course_texts();
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(engine::parse_json(t));
  state.SetBytesProcessed(state.iterations() * total_size(texts));
}
BENCHMARK(BM_ParseCourseJson_Game)->Unit(benchmark::kMicrosecond);

/// The yardstick: nlohmann's own parser building the same documents.
void BM_ParseCourseJson_Library(benchmark::State& state) {
  const auto texts = shipped_course_texts();
  for (auto _ : state)
    for (const std::string& t : texts) benchmark::DoNotOptimize(engine::Json::parse(t));
  state.SetBytesProcessed(state.iterations() * total_size(texts));
}
BENCHMARK(BM_ParseCourseJson_Library)->Unit(benchmark::kMicrosecond);

/// The game scene `round-rush --headless` builds (courses read, the world, the screens), on a
/// fresh profile; taking it down again is not timed.
void BM_BuildGameScene(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<TestWorld>();
    state.ResumeTiming();
    if (!app::build_game(w->scene)) state.SkipWithError("this build has no game scene");
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildGameScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
