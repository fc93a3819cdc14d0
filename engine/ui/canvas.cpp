/*
 * Fits an outermost canvas to the screen by turning the screen size and the scale settings into a
 * rectangle, a uniform scale and a centred position. Each accepted setting change ends in sync(),
 * which asks scale_factor() for the ratio and writes the results to the transform. A canvas under
 * another one stores its settings, but sync() leaves it alone. Enabling and disabling add it to
 * and remove it from the scene's UISystem.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

Canvas& Canvas::create(Scene& scene, std::string name, Transform* parent) {
  RectTransform& rt = RectTransform::create(scene, std::move(name), parent);
  Canvas& c = rt.game_object().add_component<Canvas>();
  // Registered at once, so screen changes made while content is still building reach it.
  scene.service<UISystem>().add_canvas(c);
  c.sync();
  return c;
}

float Canvas::scale_factor() const {
  if (scale_mode_ == ScaleMode::CONSTANT_PIXEL_SIZE) return constant_scale_;
  const Vec2 screen = scene().service<Screen>().size();
  // Written as a negation so that a NaN component also falls back to 1 rather than reaching the
  // divisions.
  if (!(reference_resolution_.x > 0 && reference_resolution_.y > 0)) return 1;
  if (scale_mode_ == ScaleMode::EXPAND)
    return std::min(screen.x / reference_resolution_.x, screen.y / reference_resolution_.y);
  // Interpolating the logarithms makes a screen twice as wide and half as tall come out at 1.
  const float lw = std::log(screen.x / reference_resolution_.x);
  const float lh = std::log(screen.y / reference_resolution_.y);
  // With the 1080 x 1920 reference and match 0.5, a 2160 x 1920 screen gives ratios 2 and 1, and
  // so exp(0.5 * log 2), about 1.41.
  return std::exp(lerp_unclamped(lw, lh, match_));
}

void Canvas::set_scale_factor(float factor) {
  if (!(factor > 0)) {
    log().error("Canvas '" + game_object().name() + "': scale factor " + std::to_string(factor) +
                " is not positive; keeping " + std::to_string(scale_factor()));
    return;
  }
  constant_scale_ = factor;
  scale_mode_ = ScaleMode::CONSTANT_PIXEL_SIZE;
  sync();
}

void Canvas::set_scale_mode(ScaleMode mode) {
  scale_mode_ = mode;
  sync();
}

void Canvas::set_reference_resolution(Vec2 resolution) {
  reference_resolution_ = resolution;
  sync();
}

void Canvas::set_match_width_or_height(float match) {
  match_ = clamp01(match);
  sync();
}

Camera* Canvas::camera() const {
  if (world_camera) return world_camera.get();
  return Camera::main(scene());
}

RectTransform& Canvas::rect_transform() const {
  if (RectTransform* rt = game_object().get_component<RectTransform>()) return *rt;
  return game_object().add_component<RectTransform>();
}

bool Canvas::is_root() const {
  const Transform* p = transform().parent();
  return !p || !p->game_object().get_component_in_parent<Canvas>();
}

void Canvas::sync() {
  if (!is_root()) return;
  const Vec2 screen = scene().service<Screen>().size();
  const float s = scale_factor();
  RectTransform& rt = rect_transform();
  // A 2160 x 3840 screen at factor 2 gives 1080 x 1920 units; the local scale of 2 set below
  // brings them back to pixels.
  const Vec2 size = screen / s;
  rt.fit_canvas(size);
  Transform& t = transform();
  if (t.local_rotation() != identity()) t.set_local_rotation(identity());
  if (t.local_scale() != Vec3(s)) t.set_local_scale(Vec3(s));
  const Vec3 centre{screen.x / 2, screen.y / 2, 0};
  if (t.position() != centre) t.set_position(centre);
}

void Canvas::awake() {
  // Called for its side effect: it adds a missing rectangle, which a nested canvas would not get
  // from sync(), as that returns early.
  rect_transform();
  sync();
}

void Canvas::on_enable() {
  scene().service<UISystem>().add_canvas(*this);
  scene().service<EventSystem>();  // a canvas is what makes the scene take touches
  sync();
}

void Canvas::on_disable() {
  if (auto* ui = scene().find_service<UISystem>()) ui->remove_canvas(*this);
}

}  // namespace engine
