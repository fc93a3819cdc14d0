#pragma once
// Keys and a pad on a panel of rows (the options): up and down walk the rows, a frame shows the
// one in focus, space (a pad's A) presses its button, and left and right move its slider.

#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"

namespace game {

class VolumeSlider;

/// On the panel's object. Nothing is in focus when the panel shows; the first up or down press
/// takes the first or the last row. A row is a button (pressed by space), or holds a
/// `VolumeSlider` (moved `kStep` by left and right, applied and stored at once). Rows a tap could
/// not reach now (hidden, or covered by a prompt over the panel) are skipped and hear nothing.
/// Enter and Escape stay `KeyShortcuts`' (the panel's main and back buttons).
class KeyFocus : public engine::Behaviour {
 public:
  /// The rows, top to bottom.
  std::vector<engine::Ref<engine::GameObject>> rows;
  /// The frame drawn around the row in focus (a sibling of the rows, drawn under them).
  engine::Ref<engine::RectTransform> frame;
  /// Pixels the frame reaches past the row on each side, in the panel's units.
  float frame_margin = 12;
  /// Percentage points one left or right press moves a slider.
  static constexpr int kStep = 5;

  /// Works while a race is paused under the panel too.
  void awake() override;
  /// Nothing in focus at each showing.
  void on_enable() override;
  /// The keys of this frame.
  void update() override;

  /// The row in focus (-1: none).
  int focused() const { return focus_; }

 private:
  bool reachable(int row) const;
  void move_focus(int direction);
  void show_frame();
  VolumeSlider* slider_of(int row) const;

  int focus_ = -1;
};

}  // namespace game
