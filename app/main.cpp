// round-rush: the game. Until the full game scene lands, it runs the demo course headless and
// reports where its obstacles are.

#include <CLI/CLI.hpp>

#include <cstdio>

#include "content/demo_course.h"
#include "engine/core/random.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "game/profile/data_manager.h"

int main(int argc, char** argv) {
  CLI::App app{"Round Rush: a knockout party race"};
  float seconds = 5;
  std::uint64_t seed = 1;
  bool headless = false;
  std::string data_dir;
  bool no_save = false;
  app.add_option("--seconds", seconds, "Seconds of game time to run")->check(CLI::Range(0.0f, 3600.0f));
  app.add_option("--seed", seed, "Seed of the random source");
  app.add_flag("--headless", headless, "Run without a window (the only mode for now)");
  app.add_option("--data-dir", data_dir, "Directory of the saved profile (default: the user's data directory)");
  app.add_flag("--no-save", no_save, "Keep the profile in memory only; nothing is written");
  CLI11_PARSE(app, argc, argv);

  // The profile is the player's progress: when its store cannot be opened the game stops rather
  // than play on and lose what is earned.
  std::unique_ptr<engine::KeyValueStore> store;
  try {
    store = no_save ? std::make_unique<engine::MemoryStore>() : engine::open_store({data_dir});
  } catch (const engine::StorageError& e) {
    std::fprintf(stderr, "round-rush: %s\n", e.what());
    return 1;
  }
  engine::set_storage(store.get());
  const auto& profile = game::DataManager::instance().user_data;
  std::printf("Profile: %d coins, %d crowns, skin %d\n", profile.coins_count, profile.crowns_count,
              profile.current_skin);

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
  engine::set_storage(nullptr);
  return 0;
}
