// One headless frame tick, and the heap allocations it makes once the scene is steady.
//
// Scenes: the demo course, the game's screens in one scene (the customization screen opened from
// the menu, with the UI shell around it: coin counter, message box, loading overlay, block screen,
// and the options panel with its toggles), built as the customization and shell test fixtures
// build them, and the whole game scene the app plays, idle on its main menu. Each benchmark warms
// its scene up for a few seconds of game time, then times frame ticks of 1/60 s. A counting
// allocator in this program counts every operator new while a frame runs: "allocs_per_frame" should
// be 0.
#include <benchmark/benchmark.h>

#include "counting_allocator.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/game_scene.h"
#include "content/demo_scene.h"
#include "engine/scene/scene.h"
#include "game/ui/options_ui.h"
#include "game/ui/panel_fade.h"
#include "game/ui/toggle_ui.h"
#include "shop_fixture.h"
#include "ui_box.h"

// ------------------------------------------------------------------ the counting allocator

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_bytes{0};

/// Counts every allocation (and its size) while a frame runs.
void count_allocation(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  }
}
[[maybe_unused]] const bool g_hook_installed =
    (bench::set_allocation_hook(&count_allocation), true);
}  // namespace

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWarmUpSeconds = 3;

/// Times `tick` per iteration and reports the allocations made inside the timed loop.
template <typename Tick>
void run_frames(benchmark::State& state, Tick&& tick) {
  g_allocations = 0;
  g_bytes = 0;
  g_counting = true;
  for (auto _ : state) tick();
  g_counting = false;
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load()) / frames);
  state.counters["alloc_bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(g_bytes.load()) / frames);
}

// ------------------------------------------------------------------ the scenes

/// The demo as `round-rush --headless` runs it.
void BM_HeadlessFrame_Demo(benchmark::State& state) {
  engine::Scene scene;
  const content::DemoScene demo = content::build_demo_scene(scene);
  benchmark::DoNotOptimize(demo.camera);
  for (float t = 0; t < kWarmUpSeconds; t += kFrame) scene.tick(kFrame);
  run_frames(state, [&] { scene.tick(kFrame); });
}
BENCHMARK(BM_HeadlessFrame_Demo)->Unit(benchmark::kMicrosecond);

/// The customization screen open, and the shell's options panel (closed, as the game starts it)
/// on the same global canvas, as the options tests build it.
struct AllScreens {
  ShopWorld shop;

  AllScreens() {
    engine::Scene& scene = shop.w.scene;
    engine::Transform& root = shop.canvas.transform();
    engine::Button& open = button("Options_Button", {20, 1700, 200, 200}, root);
    engine::GameObject& panel = ui_box(scene, "Options", {90, 460, 900, 1000}, root).game_object();
    engine::ClipPlayer& anim = game::add_panel_fade(panel);
    game::OptionsUI& options = panel.add_component<game::OptionsUI>();
    options.toggle_sound = toggle("Sound", 700, panel);
    options.toggle_vibration = toggle("Vibration", 500, panel);
    options.animation = anim;
    panel.add_component<engine::Image>();
    engine::Button& reset = button("Reset", {50, 300, 800, 150}, panel.transform());
    engine::Button& close = button("Close", {50, 100, 800, 150}, panel.transform());
    open.on_click.add_listener(options, "show");
    reset.on_click.add_listener(options, "on_reset_button");
    close.on_click.add_listener(options, "hide");
    panel.set_active(false);
    shop.block->transform().set_as_last_sibling();
    shop.open();
  }

  engine::Button& button(const std::string& name, engine::Rect r, engine::Transform& parent) {
    engine::GameObject& go = ui_box(shop.w.scene, name, r, parent).game_object();
    go.add_component<engine::Image>();
    return go.add_component<engine::Button>();
  }
  game::ToggleUI& toggle(const std::string& name, float y, engine::GameObject& panel) {
    engine::Button& b = button(name, {50, y, 800, 150}, panel.transform());
    auto& t = b.game_object().add_component<game::ToggleUI>();
    t.go_on = full_screen("On", b.game_object());
    t.go_off = full_screen("Off", b.game_object());
    b.on_click.add_listener(t, "toggle");
    return t;
  }
  engine::GameObject& full_screen(const std::string& name, engine::GameObject& parent) {
    engine::RectTransform& rt =
        engine::RectTransform::create(shop.w.scene, name, &parent.transform());
    rt.stretch_to_parent();
    rt.game_object().add_component<engine::Image>();
    return rt.game_object();
  }
};

void BM_HeadlessFrame_AllScreens(benchmark::State& state) {
  AllScreens screens;
  TestWorld& w = screens.shop.w;
  w.run_seconds(kWarmUpSeconds);
  if (!screens.shop.panel->active_in_hierarchy()) {
    state.SkipWithError("the customization panel did not open");
    return;
  }
  run_frames(state, [&] { w.scene.tick(kFrame); });
}
BENCHMARK(BM_HeadlessFrame_AllScreens)->Unit(benchmark::kMicrosecond);

/// The game as `round-rush --headless` builds it, on a fresh profile, waiting on its main menu.
void BM_HeadlessFrame_GameMenu(benchmark::State& state) {
  TestWorld w;
  if (!app::build_game(w.scene)) {
    state.SkipWithError("this build has no game scene");
    return;
  }
  w.run_seconds(kWarmUpSeconds);
  run_frames(state, [&] { w.scene.tick(kFrame); });
}
BENCHMARK(BM_HeadlessFrame_GameMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
