#include "game/ui/ui_follow_object.h"

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"

namespace game {

void UIFollowObject::start() {
  rect_transform = game_object().get_component<engine::RectTransform>();
}

void UIFollowObject::update() {
  if (!rect_transform || !target) return;
  const engine::Camera* camera = canvas->camera();
  if (!camera) return;  // nothing sees the 3D world yet
  const engine::Vec3 p = camera->world_to_screen_point(target->position());
  // An overlay canvas's world units are screen pixels, so the projected point places the element
  // directly, whatever its anchors and the canvas's scale factor.
  const engine::Vec3 here = rect_transform->transform().position();
  rect_transform->transform().set_position({p.x, p.y, here.z});
}

}  // namespace game
