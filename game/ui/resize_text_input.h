#pragma once

#include <string>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

/// The player-name field: shows the saved name, saves every new non-empty name, and keeps its own
/// width fitted to the text. Content wires the field's `on_value_changed` to `on_edit` and its
/// `on_end_edit` to `on_end_edit`, and sets the field's character limit (`kNameCharacterLimit`).
class ResizeTextInput : public engine::Behaviour {
 public:
  /// Extra width around the text, in canvas units.
  static constexpr float kPadding = 75;
  /// Height of the field, in canvas units.
  static constexpr float kHeight = 64;
  /// Width while extended, in canvas units.
  static constexpr float kExtendedWidth = 250;
  /// The name's length limit in characters, which content sets as the field's character limit.
  static constexpr int kNameCharacterLimit = 16;

  /// The field in which the player types the name.
  engine::Ref<engine::InputField> input_field;
  /// A label holding the same text whose width grows with it (a content size fitter on it).
  engine::Ref<engine::Text> text_size;

  /// Logs the edited text and lets the measuring label follow it.
  void on_edit(const std::string& new_text);
  /// Saves a non-empty name (made valid UTF-8 first); an empty one puts the saved name back.
  void on_end_edit(const std::string& new_text);
  /// Widens the field to 250 until the next physics step fits it to the text again.
  void extend();

  /// Puts the saved name in the field and the measuring label.
  void start() override;
  /// Fits the field's width to the measured text.
  void fixed_update() override;
  /// Names callable by events and clips ("extend").
  const engine::MethodTable& methods() const override;

 private:
  /// Fits the field's width to the measured text.
  void refit();

  engine::Ref<engine::RectTransform> tr_rect;
};

}  // namespace game
