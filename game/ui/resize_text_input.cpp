#include "game/ui/resize_text_input.h"

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/scene/game_object.h"
#include "game/profile/data_manager.h"

namespace game {

void ResizeTextInput::start() {
  tr_rect = game_object().get_component<engine::RectTransform>();
  input_field->set_text_without_notify(DataManager::instance().user_data.name);
  // The label measures what the field shows, which the field's limit may have cut.
  text_size->text = input_field->text();
}

void ResizeTextInput::fixed_update() {
  refit();
}

void ResizeTextInput::refit() {
  if (!tr_rect) return;
  tr_rect->set_size({text_size->rect_transform().width() + kPadding, kHeight});
}

void ResizeTextInput::extend() {
  if (tr_rect) tr_rect->set_size({kExtendedWidth, kHeight});
}

void ResizeTextInput::on_edit(const std::string& new_text) {
  engine::debug_log(new_text);
  text_size->text = new_text;
}

void ResizeTextInput::on_end_edit(const std::string& new_text) {
  if (new_text.empty()) {
    input_field->set_text(DataManager::instance().user_data.name);
    text_size->text = input_field->text();
    return;
  }
  // The profile is written as JSON, which holds only valid UTF-8: the name is stored as it will
  // read back, whoever called with what bytes.
  const std::string name = engine::utf8::sanitize(new_text);
  text_size->text = name;
  DataManager::instance().set_name(name);
}

const engine::MethodTable& ResizeTextInput::methods() const {
  static const auto table = engine::MethodTable::of<ResizeTextInput>(
      Behaviour::methods(), {{"extend", &ResizeTextInput::extend}});
  return table;
}

}  // namespace game
