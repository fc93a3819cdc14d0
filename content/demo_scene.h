#pragma once
// The demo course dressed for the window: track floors and obstacles as boxes on a ground, a
// sun, a camera with a few viewpoints, finish-line confetti, and a title and a button so the UI
// pass shows. The app runs it until the full game scene is in place.

#include <string>
#include <vector>

#include "content/demo_course.h"
#include "engine/platform/camera.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace content {

/// The demo's objects, for the app (and its tests) to look at.
struct DemoScene {
  DemoCourse course;
  engine::Camera* camera = nullptr;
  engine::Text* title = nullptr;
  engine::Button* view_button = nullptr;
  engine::Text* view_label = nullptr;
  engine::ParticleEffect* confetti = nullptr;
};

/// A place the demo camera can look from.
struct DemoView {
  std::string name;
  engine::Vec3 position;
  engine::Vec3 target;
};

/// The viewpoints the view button cycles through; the first is where the camera starts.
const std::vector<DemoView>& demo_views();

/// Builds the demo course and its dressing under the scene root (not yet awake).
DemoScene build_demo_scene(engine::Scene& scene);

}  // namespace content
