/*
 * Resets the profile owner around each test's world, seeds the shared random source and advances
 * the scene in fixed ticks.
 */
#include "test_world.h"

#include "engine/core/random.h"
#include "game/profile/data_manager.h"

TestWorld::TestWorld(std::uint64_t seed) {
  engine::random().set_seed(seed);
}

TestWorld::~TestWorld() = default;

TestWorld::FreshProfile::FreshProfile() {
  game::DataManager::reset();
}

// Members are destroyed in reverse order, so `store` is still the active storage during this
// reset.
TestWorld::FreshProfile::~FreshProfile() {
  game::DataManager::reset();
}

void TestWorld::run_frames(int n) {
  for (int i = 0; i < n; ++i) scene.tick(kFrame);
}

void TestWorld::run_seconds(float seconds) {
  // The 1e-6 slack keeps rounding in the summed ticks from adding an extra one: 0.5 s is 30 ticks.
  const double target = scene.time().time_precise() + seconds;
  while (scene.time().time_precise() < target - 1e-6) scene.tick(kFrame);
}

engine::GameObject& TestWorld::make(std::string name, engine::GameObject* parent,
                                    engine::Vec3 local_position) {
  engine::GameObject& go =
      scene.create_object(std::move(name), parent ? &parent->transform() : nullptr);
  go.transform().set_local_position(local_position);
  return go;
}
