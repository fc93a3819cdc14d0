#pragma once
// A small course built in code: three track elements laid end to end and one obstacle of each
// moving kind. The headless app runs it until the full game scene is in place.

#include "engine/scene/scene.h"
#include "game/flow/level_builder.h"

namespace content {

/// The objects of the demo course, for the app to report on.
struct DemoCourse {
  game::LevelBuilder* builder = nullptr;
  engine::GameObject* spinner = nullptr;
  engine::GameObject* shuttle = nullptr;
  engine::GameObject* tracker = nullptr;
};

/// Builds the demo course under the scene root (not yet awake) and lays it out.
DemoCourse build_demo_course(engine::Scene& scene);

}  // namespace content
