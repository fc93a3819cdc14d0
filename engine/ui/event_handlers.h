#pragma once
// The event interfaces a behaviour implements to hear from the event system. They are one family,
// so they share a header. A handler is called only while its behaviour is active and enabled.
//
//   class Stick : public engine::Behaviour, public engine::PointerDownHandler, public
//   engine::DragHandler
//
// Pointer down, click, begin drag and drag go to the first object up the hierarchy from the touched
// element that has a handler for them; pointer up goes to the object that took the press, end drag
// to the object that was dragged.

#include <string_view>

#include "engine/platform/input_event.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

/// A pointer went down on the element (or one of its children).
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void on_pointer_down(const PointerEventData& event) = 0;
};

/// The pointer that went down on this object went up (wherever it is now).
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void on_pointer_up(const PointerEventData& event) = 0;
};

/// A pointer went down and up again over this object, without a drag taking it elsewhere.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void on_pointer_click(const PointerEventData& event) = 0;
};

/// A pointer came over this object or one of its children.
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void on_pointer_enter(const PointerEventData& event) = 0;
};

/// A pointer left this object and its children (a finger going up leaves too).
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void on_pointer_exit(const PointerEventData& event) = 0;
};

/// The pointer pressed on this object moved past the drag threshold: a drag begins.
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void on_begin_drag(const PointerEventData& event) = 0;
};

/// The dragging pointer moved; `event.delta` is the movement since its previous event.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void on_drag(const PointerEventData& event) = 0;
};

/// The dragging pointer went up (or was cancelled).
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void on_end_drag(const PointerEventData& event) = 0;
};

/// The object became the event system's selected object.
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void on_select() = 0;
};

/// The object stopped being the selected object (a touch elsewhere, another selection).
class DeselectHandler {
 public:
  virtual ~DeselectHandler() = default;
  virtual void on_deselect() = 0;
};

/// Typed text and keys, delivered to the selected object (a focused text field).
class TextInputHandler {
 public:
  virtual ~TextInputHandler() = default;
  virtual void on_text_input(std::string_view utf8) = 0;
  virtual void on_key_down(Key key) = 0;
};

}  // namespace engine
