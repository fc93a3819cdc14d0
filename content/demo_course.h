#pragma once
// A small course built in code: three track elements laid end to end and one obstacle of each
// moving kind. `round-rush --demo` runs it, and so does a build without the game scene.

#include "engine/scene/scene.h"
#include "game/flow/level_builder.h"

namespace content {

/// The objects of the demo course, for the app to report on.
struct DemoCourse {
  /// The course root's builder; its elements are laid out and its finish point found.
  game::LevelBuilder* builder = nullptr;
  /// The spinner on the first element, turning at 90 degrees per second (`RotateObstacle`).
  engine::GameObject* spinner = nullptr;
  /// The shuttle on the bend, sliding across the track and back (`TranslateObstacle`).
  engine::GameObject* shuttle = nullptr;
  /// The tracker on the last element, running round a square of four points (`TrackObstacle`).
  engine::GameObject* tracker = nullptr;
};

/// Builds the demo course under the scene root (not yet awake) and lays it out.
DemoCourse build_demo_course(engine::Scene& scene);

}  // namespace content
