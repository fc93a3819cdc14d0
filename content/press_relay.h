#pragma once
// A UI element that reports the moment a finger lands on it, for controls that act on the press
// rather than on the click (the jump button).

#include "engine/scene/behaviour.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/listener_list.h"

namespace content {

/// Calls its listeners when a pointer goes down on its object (which needs a raycast-target
/// graphic).
class PressRelay : public engine::Behaviour, public engine::PointerDownHandler {
 public:
  /// Called on every press.
  engine::ListenerList<> on_press;
  /// Tells the listeners, while the relay is active and enabled.
  void on_pointer_down(const engine::PointerEventData& event) override;
};

}  // namespace content
