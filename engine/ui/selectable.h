#pragma once
// The base of the controls a player presses (buttons, toggles, text fields): the interactable flag
// (combined with the canvas groups above), and the colour tint of the normal, highlighted,
// pressed and disabled states laid over the target graphic.

#include <set>

#include "engine/core/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class Graphic;

/// A control with interactable and tint states.
class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  /// How the state shows.
  enum class Transition { NONE, COLOR_TINT };
  /// The visual state.
  enum class SelectionState { NORMAL, HIGHLIGHTED, PRESSED, DISABLED };
  /// Tint colours per state, multiplied into the target graphic's colour.
  struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float color_multiplier = 1;
  };

  /// Whether the control reacts; a control that does not still takes (and swallows) touches.
  bool interactable = true;
  /// How the state shows.
  Transition transition = Transition::COLOR_TINT;
  /// Tint colours.
  ColorBlock colors;
  /// The graphic that shows the state (the Graphic on the same object unless set).
  Ref<Graphic> target_graphic;

  /// `interactable`, and every canvas group above allows interaction.
  bool is_interactable() const;
  /// The current visual state.
  SelectionState selection_state() const;
  /// Whether a pointer that went down on the control is over it now.
  bool is_pressed() const;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void late_update() override;
  void on_pointer_down(const PointerEventData& event) override;
  void on_pointer_up(const PointerEventData& event) override;
  void on_pointer_enter(const PointerEventData& event) override;
  void on_pointer_exit(const PointerEventData& event) override;

 protected:
  /// Applies the state's tint to the target graphic.
  void refresh_tint();

 private:
  std::set<int> down_;    // pointers that went down on the control
  std::set<int> inside_;  // pointers over it
};

}  // namespace engine
