#pragma once
// A push button: a click (down and up over it) calls its listeners while it is interactable.

#include "engine/ui/listener_list.h"
#include "engine/ui/selectable.h"

namespace engine {

/// A UI button.
class Button : public Selectable, public PointerClickHandler {
 public:
  /// Called on every click while the button is active, enabled and interactable.
  ListenerList<> on_click;

  void on_pointer_click(const PointerEventData& event) override;
};

}  // namespace engine
