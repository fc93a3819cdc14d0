/*
 * Turns touches and steps into a whole percentage and redraws the fill, knob and label from it.
 * Presses and drags share moved_to, which reports a change only when the rounded value differs,
 * while a release is reported even if nothing moved. Both paths store the value through set, which
 * clamps and redraws but reports nothing.
 */
#include "game/ui/volume_slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/game_object.h"
#include "game/ui/options_ui.h"

namespace game {

void VolumeSlider::start() {
  update_view();
}

void VolumeSlider::set(int percent) {
  value = std::clamp(percent, 0, 100);
  update_view();
}

void VolumeSlider::step(int delta) {
  const int before = value;
  set(value + delta);
  // Compared after clamping: at 98 a step of 5 gives 100 and is reported, a second one stays at
  // 100 and is not.
  if (value == before || !OptionsUI::instance) return;
  OptionsUI::instance->volume_changed();
  OptionsUI::instance->volume_released();
}

int VolumeSlider::value_at(engine::Vec2 screen) const {
  auto* track = game_object().get_component<engine::RectTransform>();
  if (!track) return value;
  const std::optional<engine::Vec2> local = track->screen_to_local_point(screen);
  const engine::Rect r = track->rect();
  // A track without width keeps the old value, which also avoids dividing by zero below.
  if (!local || r.width <= 0) return value;
  // Measured from the rect's left edge: with x -100 and width 200, a local x of 60 gives 0.8, so
  // 80.
  const float share = (local->x - r.x) / r.width;
  return std::clamp(static_cast<int>(std::lround(share * 100)), 0, 100);
}

void VolumeSlider::update_view() {
  auto* track = game_object().get_component<engine::RectTransform>();
  const float width = track ? track->width() : 0;
  const float share = static_cast<float>(value) / 100.0f;
  if (fill)
    fill->set_size_with_current_anchors(engine::RectTransform::Axis::HORIZONTAL, width * share);
  if (knob) knob->set_anchored_position({width * share, knob->anchored_position().y});
  if (label) label->text = std::to_string(value) + "%";
}

void VolumeSlider::moved_to(engine::Vec2 screen) {
  const int v = value_at(screen);
  if (v == value) return;
  set(v);
  if (OptionsUI::instance) OptionsUI::instance->volume_changed();
}

void VolumeSlider::on_pointer_down(const engine::PointerEventData& event) {
  moved_to(event.position);
}

void VolumeSlider::on_begin_drag(const engine::PointerEventData& event) {
  moved_to(event.position);
}

void VolumeSlider::on_drag(const engine::PointerEventData& event) {
  moved_to(event.position);
}

void VolumeSlider::on_pointer_up(const engine::PointerEventData& /*event*/) {
  if (OptionsUI::instance) OptionsUI::instance->volume_released();
}

}  // namespace game
