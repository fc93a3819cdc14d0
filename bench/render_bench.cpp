// What a frame of the windowed game costs to draw: a round-0 race (15 bots and the player's
// character) on course 1, at 540 x 960 and 1080 x 1920 (at full resolution, and with the 3D view
// at render scales 0.75 and 0.5) through SDL's offscreen driver on this machine's OpenGL.
// Each iteration is one frame: the tick (which draws) and the swap. Reported besides the mean:
// the median and 99th-percentile frame times, draw calls and triangles per frame, and the heap
// allocations of our code per frame (target 0).
//
//   taskset -c 3 build/bench/render_bench            (SDL_VIDEODRIVER defaults to offscreen)
//
// A software renderer draws the scaled rows at full resolution: `drawn_scale` says what was drawn.

#include <benchmark/benchmark.h>

#include "counting_allocator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/game_scene.h"
#include "engine/core/random.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_window.h"
#include "engine/render/gl_render_backend.h"
#include "engine/render/renderer.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "engine/ui/button.h"
#include "game/bots/autopilot.h"
#include "game/bots/bots_manager.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/profile/data_manager.h"

namespace {

// Counts operator new on the thread that runs the frame, while a frame runs: "allocs_per_frame"
// is what our code (and the C++ it calls) allocates per frame; the driver's own C allocations
// and its worker threads are not ours to count.
thread_local bool t_counting = false;
long g_allocations = 0;
/// RR_BENCH_ALLOC_TRACE=1: the stack of every counted allocation goes to standard error.
const bool g_trace = bench::allocation_trace_wanted();

/// Counts (and, when asked, traces) the allocations of the frame's own thread while a frame runs.
void count_allocation(std::size_t) {
  if (t_counting) {
    ++g_allocations;
    if (g_trace) bench::write_allocation_stack();
  }
}
[[maybe_unused]] const bool g_hook_installed =
    (bench::set_allocation_hook(&count_allocation), true);

}  // namespace

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kCourse = 1;

/// The game in a window, in a round-0 race on course 1 with the bots released.
struct Race {
  engine::MemoryStore store;
  engine::ScopedStorage storage{store};
  std::unique_ptr<engine::Scene> scene;
  content::GameScene game;

  float render_scale;

  Race(engine::SdlWindow& window, float render_scale) : render_scale(render_scale) {
    // The tutorial is behind this player: the first match starts at round 0.
    game::DataManager::reset();
    game::DataManager::instance().user_data.tuto_done = true;
    for (std::uint64_t seed = 1; seed < 64; ++seed) {
      if (start(window, seed)) return;
    }
    std::fprintf(stderr, "render_bench: no seed chose course %d for round 0\n", kCourse);
    std::exit(1);
  }
  ~Race() {
    if (scene) scene->service<engine::Renderer>().set_backend(nullptr);
  }

  bool start(engine::SdlWindow& window, std::uint64_t seed) {
    if (scene) scene->service<engine::Renderer>().set_backend(nullptr);
    scene = std::make_unique<engine::Scene>();
    scene->service<engine::Screen>().set_size(window.drawable_width(), window.drawable_height());
    scene->service<engine::Renderer>().render_scale = render_scale;
    scene->service<engine::Renderer>().set_backend(
        std::make_unique<engine::GlRenderBackend>(engine::GlslDialect::GLSL_330_CORE));
    engine::random().set_seed(seed);
    game = content::build_game_scene(*scene);
    run(1.5f);
    game.play_button->on_click.invoke();
    run(0.1f);
    if (game.match->get_current_level_index() != kCourse) return false;
    auto& pilot = game.player->game_object().add_component<game::Autopilot>();
    pilot.stick = *game.stick;
    pilot.jump_button = *game.jump_button;
    pilot.seed = seed;
    while (game.match->gameState() != game::GameState::GO) run(kFrame);
    return true;
  }
  void run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kFrame) scene->tick(kFrame);
  }
};

void BM_RoundZeroRace(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::WindowOptions options;
  options.width = static_cast<int>(state.range(0));
  options.height = static_cast<int>(state.range(1));
  engine::SdlWindow window(options);
  // The third argument: the render scale in hundredths.
  Race race(window, static_cast<float>(state.range(2)) / 100);
  auto& gl =
      static_cast<engine::GlRenderBackend&>(race.scene->service<engine::Renderer>().backend());
  for (int i = 0; i < 30; ++i) {
    race.scene->tick(kFrame);
    window.swap_buffers();
  }
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  double draw_calls = 0, triangles = 0;
  int most_calls = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    t_counting = true;
    race.scene->tick(kFrame);
    t_counting = false;
    window.swap_buffers();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    const engine::RenderStats s = gl.last_stats();
    draw_calls += s.draw_calls;
    triangles += static_cast<double>(s.triangles);
    most_calls = std::max(most_calls, s.draw_calls);
  }
  const double n = static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] =
      ms[std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(0.99 * n)) - 1)];
  state.counters["draw_calls"] = draw_calls / n;
  state.counters["max_draw_calls"] = most_calls;
  state.counters["triangles"] = triangles / n;
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations) / n;
  state.counters["racers"] = static_cast<double>(race.game.bots->bot_count + 1);
  // The scale asked for, and the one drawn (1 on a software renderer, which gains nothing by it).
  state.counters["render_scale"] = race.scene->service<engine::Renderer>().effective_render_scale();
  state.counters["drawn_scale"] = gl.drawn_render_scale();
  state.SetLabel(window.video_driver() + " " + gl.description());
}
BENCHMARK(BM_RoundZeroRace)
    ->ArgNames({"width", "height", "scale"})
    ->Args({540, 960, 100})
    ->Args({1080, 1920, 100})
    ->Args({1080, 1920, 75})
    ->Args({1080, 1920, 50})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
