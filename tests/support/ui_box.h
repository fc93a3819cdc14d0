#pragma once
// Lays out a UI element by screen pixels, for test scenes on an overlay canvas.

#include <string>

#include "engine/core/math.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"

/// A new element under `parent` whose rectangle is `r` (x, y from the parent's bottom-left corner).
inline engine::RectTransform& ui_box(engine::Scene& scene, const std::string& name, engine::Rect r,
                                     engine::Transform& parent) {
  engine::RectTransform& rt = engine::RectTransform::create(scene, name, &parent);
  rt.set_anchors({0, 0}, {0, 0});
  rt.set_pivot({0, 0});
  rt.set_size_delta({r.width, r.height});
  rt.set_anchored_position({r.x, r.y});
  return rt;
}
