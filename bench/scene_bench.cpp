// Frame-tick cost of the scene core: many moving obstacles, delayed calls and a spawn/destroy
// churn.
#include <benchmark/benchmark.h>

#include "engine/scene/scene.h"
#include "game/course/rotate_obstacle.h"
#include "game/course/translate_obstacle.h"

namespace {

// Each group adds five objects, two of them with a moving component, so the argument 200 makes a
// scene of 1,000 objects. All are built before the timed loop.
void BM_TickWithObstacles(benchmark::State& state) {
  engine::Scene scene;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::GameObject& group = scene.create_object("Group");
    engine::GameObject& from = scene.create_object("From", &group.transform());
    engine::GameObject& to = scene.create_object("To", &group.transform());
    to.transform().set_local_position({5, 0, 0});
    engine::GameObject& ob = scene.create_object("Obstacle", &group.transform());
    auto& t = ob.add_component<game::TranslateObstacle>();
    t.tr_from = from.transform();
    t.tr_to = to.transform();
    t.wait_time = 0.5f;
    scene.create_object("Spinner", &group.transform())
        .add_component<game::RotateObstacle>()
        .torque = {0, 90, 0};
  }
  for (auto _ : state) scene.tick(1.0f / 60);
  // Counts the two moving components of each group, so 200 groups make 400 items a tick and the
  // rates of both arguments can be compared.
  state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_TickWithObstacles)->Arg(20)->Arg(200);

void BM_InstantiateAndDestroy(benchmark::State& state) {
  engine::Scene scene;
  const engine::ObjectTemplate tmpl("Ball", [](engine::Scene& s) -> engine::GameObject& {
    engine::GameObject& root = s.create_object("Ball");
    for (int i = 0; i < 8; ++i)
      s.create_object("Part", &root.transform()).add_component<game::RotateObstacle>();
    return root;
  });
  // Keeps the scene's first tick out of the timing.
  scene.tick(1.0f / 60);
  for (auto _ : state) {
    // Every ball is destroyed in the iteration that made it, so balls do not pile up as the
    // iteration count grows.
    engine::GameObject& g = scene.instantiate(tmpl);
    scene.destroy(g);
    scene.tick(1.0f / 60);
  }
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace

BENCHMARK_MAIN();
