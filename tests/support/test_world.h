#pragma once
// The fixture every test builds on: a fresh headless scene, the random source seeded, the debug log
// captured, a fresh in-memory store with a fresh profile owner, and helpers to advance frames and
// seconds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"

/// A headless world for one test.
class TestWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit TestWorld(std::uint64_t seed = 1);
  ~TestWorld();

 private:
  engine::LogCapture capture_;  // first, so it sees everything the scene logs

 public:
  /// The test's own key-value store, active while the world lives. Seed it before the profile is
  /// first used to start from a saved profile.
  engine::MemoryStore store;

 private:
  engine::ScopedStorage storage_scope_{store};
  // Drops the profile owner when the world is made and again after the scene is gone, so each test
  // loads its own profile from `store` and none outlives it.
  struct FreshProfile {
    FreshProfile();
    ~FreshProfile();
    FreshProfile(const FreshProfile&) = delete;
    FreshProfile& operator=(const FreshProfile&) = delete;
  };
  FreshProfile fresh_profile_;

 public:
  engine::Scene scene;

  /// Runs `n` frame ticks of 1/60 s.
  void run_frames(int n);
  /// Runs ticks of 1/60 s until `seconds` of game time have passed.
  void run_seconds(float seconds);
  /// Every line written to the debug log since the world was made.
  const std::vector<std::string>& log_lines() const { return capture_.lines(); }
  /// Whether any log line contains `text`.
  bool logged(std::string_view text) const { return capture_.contains(text); }

  /// Creates an object, optionally under a parent and at a local position.
  engine::GameObject& make(std::string name, engine::GameObject* parent = nullptr,
                           engine::Vec3 local_position = {0, 0, 0});
};
