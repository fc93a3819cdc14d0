#pragma once
// A one-line text input field. A tap focuses it (the platform shows its keyboard); typed text goes
// in at the caret up to the character limit; Return, a tap elsewhere or disabling the field ends
// the edit, Escape ends it and puts back the text it had when focused. Its text is always valid
// UTF-8: invalid bytes, from the platform or from code, become U+FFFD.

#include <string>
#include <string_view>

#include "engine/scene/object.h"
#include "engine/ui/listener_list.h"
#include "engine/ui/selectable.h"

namespace engine {

class Graphic;
class Text;

/// A UI text input field.
class InputField : public Selectable,
                   public PointerClickHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public TextInputHandler {
 public:
  /// The label that shows the text.
  Ref<Text> text_component;
  /// Shown (enabled) while the text is empty.
  Ref<Graphic> placeholder;
  /// Largest number of characters (code points, not bytes); 0 for no limit.
  int character_limit = 0;
  /// Called with the new text after every change (typing, deleting, `set_text`).
  ListenerList<const std::string&> on_value_changed;
  /// Called with the text when an edit ends.
  ListenerList<const std::string&> on_end_edit;

  /// The text.
  const std::string& text() const { return text_; }
  /// Replaces the text (made valid and cut to the limit); listeners hear of a change.
  void set_text(std::string_view text);
  /// Replaces the text without telling the listeners.
  void set_text_without_notify(std::string_view text);
  /// Whether the field is being edited.
  bool is_focused() const { return focused_; }
  /// Caret position in characters from the start.
  int caret_position() const { return caret_; }
  /// Starts editing (selects the field in the event system).
  void activate_input_field();
  /// Ends editing; the end-edit listeners are called.
  void deactivate_input_field();

  void on_enable() override;
  void on_disable() override;
  void on_pointer_click(const PointerEventData& event) override;
  void on_select() override;
  void on_deselect() override;
  void on_text_input(std::string_view utf8) override;
  void on_key_down(Key key) override;

 private:
  /// Stores `text` (already valid and within the limit) and refreshes the label.
  void store(std::string text, bool notify);
  void show();

  std::string text_;
  std::string original_;  // the text when editing began, for Escape
  bool focused_ = false;
  int caret_ = 0;
};

}  // namespace engine
