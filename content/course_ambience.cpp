#include "content/course_ambience.h"

#include "engine/render/camera.h"
#include "engine/scene/scene.h"

namespace content {

void CourseAmbience::on_enable() {
  // The camera is found when the course opens: courses are built before the camera exists.
  if (engine::GameObject* go = scene().find_with_tag("MainCamera"))
    if (auto* camera = go->get_component<engine::Camera>()) camera->background_color = sky;
}

}  // namespace content
