#pragma once
// An on/off toggle: a click flips it, its graphic (a check mark) shows while it is on, and its
// listeners hear every change of value.

#include "engine/scene/object.h"
#include "engine/ui/listener_list.h"
#include "engine/ui/selectable.h"

namespace engine {

class Graphic;

/// A UI toggle.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  /// Enabled exactly while the toggle is on.
  Ref<Graphic> graphic;
  /// Called with the new value whenever it changes.
  ListenerList<bool> on_value_changed;

  /// The value.
  bool is_on() const { return is_on_; }
  /// Changes the value; listeners are told when it differs.
  void set_is_on(bool on);
  /// Changes the value without telling the listeners (loading saved options).
  void set_is_on_without_notify(bool on);

  void on_enable() override;
  void on_pointer_click(const PointerEventData& event) override;

 private:
  void show();
  bool is_on_ = false;
};

}  // namespace engine
