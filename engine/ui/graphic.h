#pragma once
// The base of everything a canvas draws: a colour, whether it takes touches, and the state tint a
// button or toggle lays over it.

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class RectTransform;

/// A drawable UI element (image or text label). Disabling it hides it and stops it taking touches.
class Graphic : public Behaviour {
 public:
  /// The element's colour (an image's tint, a label's text colour).
  Color color = Color::white();
  /// Whether touches hit this element (an invisible full-screen image can catch them all).
  bool raycast_target = true;

  /// The element's layout rectangle (added when missing).
  RectTransform& rect_transform() const;
  /// The state colour of the button or toggle that drives this element (white when none).
  Color tint() const { return tint_; }
  /// Set by selectables; multiplied into the drawn colour without touching `color`.
  void set_tint(Color tint) { tint_ = tint; }
  /// What is drawn: `color` times the tint, with the alpha of the canvas groups above applied.
  Color drawn_color() const;

  void awake() override;

 private:
  Color tint_ = Color::white();
};

}  // namespace engine
