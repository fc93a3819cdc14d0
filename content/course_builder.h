#pragma once
// Builds a course's scene objects from its settings, in the shape the course assembly expects: a
// root with `LevelBuilder` and its spawn points, one `LevelElement` per track piece with its
// "Head_Point", hazards and props on the elements, the bot zone graph, checkpoints, a
// "Finish_Line/Finish_Point", an "Obstacle_Trigger" catch volume close under each floor and one far
// under the whole course.

#include <string>
#include <vector>

#include "content/course_settings.h"
#include "engine/physics/bounds.h"
#include "engine/scene/scene.h"
#include "game/flow/level_builder.h"

namespace content {

/// The objects of a built course, for the scene builder, the tools and the tests.
struct BuiltCourse {
  /// The course root's scene object.
  engine::GameObject* root = nullptr;
  /// The course's `LevelBuilder`.
  game::LevelBuilder* builder = nullptr;
  /// The finish trigger volume (tagged "Finish_Trigger").
  engine::GameObject* finish_trigger = nullptr;
  /// The catch volume far under the whole course (tagged "Obstacle_Trigger"), for what flies
  /// past the floors' own.
  engine::GameObject* catch_volume = nullptr;
  /// The catch volumes close under each floor and over each gap (tagged "Obstacle_Trigger").
  std::vector<engine::GameObject*> catch_volumes;
  /// Every floor (a scaled unit box on the "Ground" layer), in element order.
  std::vector<engine::GameObject*> floors;
  /// World bounds of every floor, as laid out.
  engine::Bounds floor_bounds;
};

/// Turns course settings into scene objects.
class CourseBuilder {
 public:
  /// Builds `course` as `name` under `parent` (null: the scene root), lays it out once so the
  /// finish line and the catch volume stand where the track ends and lies, and leaves it active
  /// and not yet awake.
  static BuiltCourse build(engine::Scene& scene, const CourseSettings& course, std::string name,
                           engine::Transform* parent = nullptr);
};

}  // namespace content
