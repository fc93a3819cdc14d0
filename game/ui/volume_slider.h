#pragma once
// A volume slider of the options panel: a track the finger taps or drags along, a fill from its
// left end to the value, a knob on the value and a label with the percentage.

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

/// Put on the track (an element that takes touches). A press or a drag sets the value from the
/// finger's place along the track and tells `OptionsUI` (`volume_changed`, which applies it);
/// letting go tells it once more to keep it (`volume_released`, which saves). Keys and a pad move
/// it through `step` (`KeyFocus`).
class VolumeSlider : public engine::Behaviour,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public engine::BeginDragHandler,
                     public engine::DragHandler {
 public:
  /// Child of the track anchored at its left edge; its width follows the value.
  engine::Ref<engine::RectTransform> fill;
  /// Child of the track put at the value.
  engine::Ref<engine::RectTransform> knob;
  /// Shows the value as "80%".
  engine::Ref<engine::Text> label;
  /// The value, 0 to 100.
  int value = 100;

  /// Shows `percent` (clamped to 0..100) without telling anyone.
  void set(int percent);
  /// Moves the value by `delta` points (a key's press) and tells `OptionsUI` as a drag that is
  /// let go at once does: applied and stored. Nothing when the value stays (at an end).
  void step(int delta);
  /// The value at a screen point over the track (the ends past the track's ends).
  int value_at(engine::Vec2 screen) const;

  void start() override;
  void on_pointer_down(const engine::PointerEventData& event) override;
  void on_pointer_up(const engine::PointerEventData& event) override;
  void on_begin_drag(const engine::PointerEventData& event) override;
  void on_drag(const engine::PointerEventData& event) override;

 private:
  void update_view();
  void moved_to(engine::Vec2 screen);
};

}  // namespace game
