#include "game/ui/resize_canvas_to_safe_size.h"

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"

namespace game {

float ResizeCanvasToSafeSize::top_inset(const engine::Screen& screen) {
  return engine::clamp(static_cast<float>(screen.height()) - screen.safe_area().y_max(), 0.0f,
                       kMaxInset);
}

void ResizeCanvasToSafeSize::awake() {
  rect_transform = game_object().get_component<engine::RectTransform>();
  const float inset = top_inset(scene().service<engine::Screen>());
  // The inset is in screen pixels and offsets are in canvas units: on a screen other than the
  // reference resolution the edge must still move by the notch's height in pixels.
  const engine::Canvas* canvas = rect_transform->canvas();
  const float scale = canvas ? canvas->scale_factor() : 1.0f;
  rect_transform->set_offset_max({rect_transform->offset_max().x, -inset / scale});
}

}  // namespace game
