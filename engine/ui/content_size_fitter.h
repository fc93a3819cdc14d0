#pragma once
// Sizes an element to what its text label (or image sprite) needs, in the frame's layout pass:
// a label that grows with its text, so other code can read the width the text takes.

#include "engine/scene/behaviour.h"

namespace engine {

/// Resizes its own rectangle to the preferred size of the Text (or Image) on the same object.
class ContentSizeFitter : public Behaviour {
 public:
  /// Whether an axis follows the content.
  enum class FitMode { UNCONSTRAINED, PREFERRED_SIZE };
  /// The horizontal axis.
  FitMode horizontal_fit = FitMode::UNCONSTRAINED;
  /// The vertical axis.
  FitMode vertical_fit = FitMode::UNCONSTRAINED;

  /// Applies the preferred size now (the layout pass does this at the event and render steps).
  void apply();

  void on_enable() override;
  void on_disable() override;
};

}  // namespace engine
