// round-rush: the game. Until the full game scene lands, it runs the demo course headless and
// reports where its obstacles are.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "content/demo_course.h"
#include "engine/core/random.h"

int main(int argc, char** argv) {
  CLI::App app{"Round Rush: a knockout party race"};
  float seconds = 5;
  std::uint64_t seed = 1;
  bool headless = false;
  app.add_option("--seconds", seconds, "Seconds of game time to run")->check(CLI::Range(0.0f, 3600.0f));
  app.add_option("--seed", seed, "Seed of the random source");
  app.add_flag("--headless", headless, "Run without a window (the only mode for now)");
  CLI11_PARSE(app, argc, argv);

  engine::random().set_seed(seed);
  engine::Scene scene;
  const content::DemoCourse course = content::build_demo_course(scene);
  std::printf("Round Rush demo course: finish at %s, %zu elements\n",
              engine::to_string(course.builder->Finish_Position->position()).c_str(),
              course.builder->get_elements().size());

  const float frame = 1.0f / 60.0f;
  int reported = -1;
  while (scene.time().time() < seconds - 1e-4f) {
    scene.tick(frame);
    const int whole = static_cast<int>(scene.time().time() + 1e-4f);
    if (whole != reported) {
      reported = whole;
      std::printf("t=%5.2f spinner yaw %6.1f  shuttle %s  tracker %s\n", scene.time().time(),
                  course.spinner->transform().euler_angles().y,
                  engine::to_string(course.shuttle->transform().position()).c_str(),
                  engine::to_string(course.tracker->transform().position()).c_str());
    }
  }
  return 0;
}
