#include "game/flow/session_manager.h"

#include <string>

#include "game/customization/customization_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/main_menu_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/ui_message_box.h"

namespace game {

namespace {

// `text` broken into lines of at most `columns` characters at spaces (the label does not wrap).
std::string wrapped(const std::string& text, std::size_t columns) {
  std::string out, line;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    if (!line.empty() && line.size() + 1 + word.size() > columns) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return out + line;
}

}  // namespace

const char* to_string(SessionManager::SessionState state) {
  using S = SessionManager::SessionState;
  switch (state) {
    case S::INIT:
      return "INIT";
    case S::MAINMENU:
      return "MAINMENU";
    case S::CUSTOMMENU:
      return "CUSTOMMENU";
    case S::OPTIONS:
      return "OPTIONS";
    case S::GAMEPLAY:
      return "GAMEPLAY";
  }
  // Reached only by a value outside the enum, such as one made by a cast.
  return "?";
}

void SessionManager::awake() {
  instance = this;
}

void SessionManager::start() {
  // start() runs in the first tick before any frame work, so nothing of the match is drawn.
  gameplay_controller->set_game_inactive();
  set_state(SessionState::MAINMENU);
  // A profile that was mended or set aside at load is the player's business: say so on screen,
  // not only in a log they never see.
  const std::string& notice = DataManager::instance().load_notice();
  if (!notice.empty() && UIMessageBox::instance)
    UIMessageBox::instance->show(wrapped(notice, kNoticeColumns));
}

void SessionManager::go_main_menu() {
  set_state(SessionState::MAINMENU);
}

void SessionManager::go_customization_menu() {
  set_state(SessionState::CUSTOMMENU);
}

void SessionManager::go_gameplay() {
  set_state(SessionState::GAMEPLAY);
}

// The member `state` keeps the old screen until both switches are done, so get_state() called from
// a controller's show() or hide() still reports the screen being left. From MAINMENU to GAMEPLAY
// the order is hide(), set_game_ready(), go_matchmaking(), then the store.
void SessionManager::set_state(SessionState new_state) {
  switch (state) {
    case SessionState::GAMEPLAY:
      gameplay_controller->set_game_inactive();
      break;
    case SessionState::CUSTOMMENU:
      customization_controller->hide();
      break;
    case SessionState::MAINMENU:
      mainmenu_controller->hide();
      break;
    case SessionState::INIT:
    case SessionState::OPTIONS:
      break;
  }
  switch (new_state) {
    case SessionState::GAMEPLAY:
      gameplay_controller->set_game_ready();
      gameplay_controller->go_matchmaking();
      break;
    case SessionState::CUSTOMMENU:
      customization_controller->show();
      break;
    case SessionState::MAINMENU:
      mainmenu_controller->show();
      break;
    case SessionState::INIT:
    case SessionState::OPTIONS:
      break;
  }
  state = new_state;
}

const engine::MethodTable& SessionManager::methods() const {
  static const auto table = engine::MethodTable::of<SessionManager>(
      Behaviour::methods(), {{"go_main_menu", &SessionManager::go_main_menu},
                             {"go_customization_menu", &SessionManager::go_customization_menu},
                             {"go_gameplay", &SessionManager::go_gameplay}});
  return table;
}

}  // namespace game
