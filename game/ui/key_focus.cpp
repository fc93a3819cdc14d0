/*
 * Moves a focus index over a list of rows from key presses and acts on the row it lands on. Each
 * tick first drops a focus that can no longer be reached, then moves it, then applies left, right
 * or space. A move and an action pressed in the same frame therefore both count, the action on the
 * new row. The frame is laid out again whenever the index is set.
 */
#include "game/ui/key_focus.h"

#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/ui/volume_slider.h"

namespace game {

using engine::Key;

void KeyFocus::awake() {
  set_runs_while_paused(true);
}

void KeyFocus::on_enable() {
  focus_ = -1;
  show_frame();
}

// Gives null for an unset row or one without a slider, which update() then treats as a button. The
// index is not checked here, so callers pass one inside the list.
VolumeSlider* KeyFocus::slider_of(int row) const {
  const auto& r = rows[static_cast<std::size_t>(row)];
  if (!r) return nullptr;
  const auto sliders = r->get_components_in_children<VolumeSlider>(false);
  return sliders.empty() ? nullptr : sliders.front();
}

bool KeyFocus::reachable(int row) const {
  const auto& r = rows[static_cast<std::size_t>(row)];
  if (!r || !r->active_in_hierarchy()) return false;
  const auto* rect = r->get_component<engine::RectTransform>();
  if (!rect) return false;
  // The top-most target under the row's centre must be the row or a part of it, as for a tap.
  const engine::GameObject* hit =
      scene().service<engine::UISystem>().raycast(rect->screen_rect().center());
  // Climbs from the hit object to its ancestors, since the hit may be a child of the row; no hit
  // at all gives false.
  for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (t == &r->transform()) return true;
  return false;
}

void KeyFocus::move_focus(int direction) {
  const int n = static_cast<int>(rows.size());
  int at = focus_;
  // At most one full turn: with 4 rows and focus 3, down tries (3 + 1 + 4) % 4 = 0, then 1, 2 and
  // finally 3 itself. Adding n keeps the sum from going negative when moving up from row 0. If no
  // row is reachable, the focus stays as it was.
  for (int tries = 0; tries < n; ++tries) {
    // From no focus, down takes the first row and up the last.
    at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
    if (reachable(at)) {
      focus_ = at;
      break;
    }
  }
  show_frame();
}

void KeyFocus::show_frame() {
  if (!frame) return;
  const bool on = focus_ >= 0 && focus_ < static_cast<int>(rows.size()) &&
                  rows[static_cast<std::size_t>(focus_)];
  if (on) {
    const auto* rect =
        rows[static_cast<std::size_t>(focus_)]->get_component<engine::RectTransform>();
    if (rect) {
      // Same anchors and pivot as the row, a margin wider and taller.
      frame->set_anchors(rect->anchor_min(), rect->anchor_max());
      frame->set_pivot(rect->pivot());
      frame->set_size_delta(rect->size_delta() + engine::Vec2(2 * frame_margin));
      // Extra size grows away from the pivot. With pivot x 0 and margin 12 the 24 added units all
      // go right, so a shift of (0 - 0.5) * 24 = -12 leaves 12 on each side.
      const engine::Vec2 shift =
          (rect->pivot() - engine::Vec2(0.5f)) * engine::Vec2(2 * frame_margin);
      frame->set_anchored_position(rect->anchored_position() + shift);
    }
  }
  if (frame->game_object().active_self() != on) frame->game_object().set_active(on);
}

void KeyFocus::update() {
  if (rows.empty()) return;
  const engine::Input& in = scene().service<engine::Input>();
  if (in.text_input_active()) return;
  // The size test comes first because reachable() indexes the list unchecked, and the list may
  // have become shorter.
  if (focus_ >= static_cast<int>(rows.size()) || (focus_ >= 0 && !reachable(focus_))) {
    focus_ = -1;
    show_frame();
  }
  if (in.key_pressed(Key::DOWN) || in.key_pressed(Key::S)) move_focus(1);
  if (in.key_pressed(Key::UP) || in.key_pressed(Key::W)) move_focus(-1);
  if (focus_ < 0) return;
  // Left and right pressed in the same frame cancel out to 0.
  const int step = (in.key_pressed(Key::RIGHT) || in.key_pressed(Key::D) ? kStep : 0) -
                   (in.key_pressed(Key::LEFT) || in.key_pressed(Key::A) ? kStep : 0);
  if (VolumeSlider* slider = slider_of(focus_)) {
    if (step != 0) slider->step(step);
  } else if (in.key_pressed(Key::SPACE)) {
    auto* button = rows[static_cast<std::size_t>(focus_)]->get_component<engine::Button>();
    if (button && button->is_interactable()) button->on_click.invoke();
  }
}

}  // namespace game
