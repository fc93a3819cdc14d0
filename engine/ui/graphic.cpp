/*
 * Multiplies an element's colour by its state tint, and its alpha also by the canvas groups'
 * alpha: 0.8 with tint 0.5 and group 0.5 draws at 0.2.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform& Graphic::rect_transform() const {
  if (RectTransform* rt = game_object().get_component<RectTransform>()) return *rt;
  return game_object().add_component<RectTransform>();
}

Color Graphic::drawn_color() const {
  const float group_alpha = CanvasGroup::effective(game_object()).alpha;
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * group_alpha};
}

void Graphic::awake() {
  // Called only for its side effect of adding a missing rectangle.
  rect_transform();
}

}  // namespace engine
