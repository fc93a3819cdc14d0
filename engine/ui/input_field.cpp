/*
 * Edits one line of text as code points and keeps a label and a placeholder in step with it. Click
 * and select both lead to activation, which takes the selection; deselect, disable, Return and
 * Escape lead to deactivation, which gives it up. Typed text and keys count only between the two,
 * and edits go through one storing step that clamps the caret, refreshes the label and then tells
 * the listeners.
 */
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/core/utf8.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {

namespace {
// One line of text: line breaks, tabs and other control characters are not typed into it.
bool typeable(char32_t cp) {
  return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}
}  // namespace

void InputField::store(std::string text, bool notify) {
  const bool changed = text != text_;
  text_ = std::move(text);
  // Callers move the caret before storing. With "abc" and the caret at 3, a backspace moved
  // afterwards would be clamped to 2 here and then lowered to 1.
  caret_ = std::clamp(caret_, 0, static_cast<int>(utf8::length(text_)));
  show();
  if (changed && notify) on_value_changed.invoke(text_);
}

void InputField::set_text(std::string_view text) {
  std::string t = utf8::sanitize(text);
  if (character_limit > 0) t = utf8::truncate(t, static_cast<std::size_t>(character_limit));
  caret_ = focused_ ? static_cast<int>(utf8::length(t)) : caret_;
  store(std::move(t), true);
}

void InputField::set_text_without_notify(std::string_view text) {
  std::string t = utf8::sanitize(text);
  if (character_limit > 0) t = utf8::truncate(t, static_cast<std::size_t>(character_limit));
  // Unlike `set_text`, a focused field's caret stays where it was, pulled back only if the new
  // text is shorter.
  store(std::move(t), false);
}

void InputField::show() {
  if (text_component) text_component->text = text_;
  if (placeholder) placeholder->set_enabled(text_.empty());
}

void InputField::activate_input_field() {
  if (focused_ || !is_active_and_enabled() || !is_interactable()) return;
  // Set before selecting: the select event calls this method again, and the guard above then
  // returns.
  focused_ = true;
  original_ = text_;
  caret_ = static_cast<int>(utf8::length(text_));
  scene().service<Input>().set_text_input_active(true);
  EventSystem& events = scene().service<EventSystem>();
  if (events.selected() != &game_object()) events.set_selected(&game_object());
}

void InputField::deactivate_input_field() {
  if (!focused_) return;
  // Cleared before the selection is dropped, so the deselect event that follows finds the edit
  // over and the end-edit listeners are called once.
  focused_ = false;
  if (auto* input = scene().find_service<Input>()) input->set_text_input_active(false);
  if (auto* events = scene().find_service<EventSystem>();
      events && events->selected() == &game_object())
    events->set_selected(nullptr);
  const std::string text = text_;  // a listener may change the field
  on_end_edit.invoke(text);
}

void InputField::on_enable() {
  Selectable::on_enable();
  show();
}

void InputField::on_disable() {
  deactivate_input_field();
  Selectable::on_disable();
}

void InputField::on_pointer_click(const PointerEventData& /*event*/) {
  activate_input_field();
}

void InputField::on_select() {
  activate_input_field();
}

void InputField::on_deselect() {
  deactivate_input_field();
}

void InputField::on_text_input(std::string_view utf8_text) {
  if (!focused_) return;
  std::vector<char32_t> cps = utf8::decode(text_);
  // Characters that still fit: limit 5 with 3 present gives 2. Text already at or past the limit
  // gives 0, which also avoids unsigned wrap-around.
  std::size_t room = character_limit > 0 && static_cast<std::size_t>(character_limit) > cps.size()
                         ? static_cast<std::size_t>(character_limit) - cps.size()
                         : (character_limit > 0 ? 0 : SIZE_MAX);
  bool inserted = false;
  for (char32_t cp : utf8::decode(utf8_text)) {
    if (room == 0) break;
    if (!typeable(cp)) continue;
    cps.insert(cps.begin() + caret_, cp);
    ++caret_;
    --room;
    inserted = true;
  }
  if (inserted) store(utf8::encode(cps), true);
}

void InputField::on_key_down(Key key) {
  if (!focused_) return;
  std::vector<char32_t> cps = utf8::decode(text_);
  const int n = static_cast<int>(cps.size());
  switch (key) {
    case Key::BACKSPACE:
      if (caret_ > 0) {
        cps.erase(cps.begin() + caret_ - 1);
        --caret_;
        store(utf8::encode(cps), true);
      }
      break;
    case Key::DELETE:
      if (caret_ < n) {
        cps.erase(cps.begin() + caret_);
        store(utf8::encode(cps), true);
      }
      break;
    case Key::LEFT:
      caret_ = std::max(caret_ - 1, 0);
      break;
    case Key::RIGHT:
      caret_ = std::min(caret_ + 1, n);
      break;
    case Key::HOME:
      caret_ = 0;
      break;
    case Key::END:
      caret_ = n;
      break;
    case Key::ESCAPE:
      // Restored before the edit ends, so the end-edit listeners get the old text.
      store(original_, true);
      deactivate_input_field();
      break;
    case Key::RETURN:
      deactivate_input_field();
      break;
    default:
      break;
  }
}

}  // namespace engine
