#pragma once
// The demo course dressed for the window: track floors and obstacles as boxes on a ground, a
// sun, a camera with a few viewpoints, finish-line confetti, and a title and a button so the UI
// pass shows. `round-rush --demo` and the screenshot tests draw it.

#include <string>
#include <vector>

#include "content/demo_course.h"
#include "engine/render/camera.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace content {

/// The demo's objects, for the app (and its tests) to look at.
struct DemoScene {
  /// The course and its obstacles.
  DemoCourse course;
  /// The camera, placed at the first of `demo_views()`.
  engine::Camera* camera = nullptr;
  /// The title in the band at the top ("Round Rush").
  engine::Text* title = nullptr;
  /// The button at the bottom that moves the camera to the next viewpoint.
  engine::Button* view_button = nullptr;
  /// The button's label, "View: " and the viewpoint's name.
  engine::Text* view_label = nullptr;
  /// The looping confetti over the finish line.
  engine::ParticleEffect* confetti = nullptr;
};

/// A place the demo camera can look from.
struct DemoView {
  /// The name the view button's label shows ("Overview", "Start line", "Finish").
  std::string name;
  /// Where the camera stands, in world units.
  engine::Vec3 position;
  /// The world point it looks at.
  engine::Vec3 target;
};

/// The viewpoints the view button cycles through; the first is where the camera starts.
const std::vector<DemoView>& demo_views();

/// Builds the demo course and its dressing under the scene root (not yet awake).
DemoScene build_demo_scene(engine::Scene& scene);

}  // namespace content
