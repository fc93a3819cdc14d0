#pragma once
// The app's top-level screens and the switch between them.

#include <cstddef>

#include "engine/scene/behaviour.h"
#include "engine/scene/object.h"

namespace game {

class GameplayController;
class CustomizationController;
class MainMenuController;

/// Switches between the main menu, the customization screen and gameplay: every switch runs the
/// leave action of the current screen, then the enter action of the new one (also when they are
/// the same). Puts the match to rest and opens the main menu before the first frame tick.
class SessionManager : public engine::Behaviour {
 public:
  /// The top-level screens.
  enum class SessionState {
    INIT = 0,        ///< Before start-up; no screen is open.
    MAINMENU = 1,    ///< The main menu is open.
    CUSTOMMENU = 2,  ///< The customization screen is open.
    OPTIONS = 3,     ///< Reserved for an options screen; nothing enters it.
    GAMEPLAY = 4,    ///< A match is in progress.
  };

  /// Characters per line of the load notice in the message box.
  static constexpr std::size_t kNoticeColumns = 30;

  /// The one session, published on creation.
  static inline engine::Ref<SessionManager> instance;

  /// The match state machine.
  engine::Ref<GameplayController> gameplay_controller;
  /// The customization screen.
  engine::Ref<CustomizationController> customization_controller;
  /// The main menu screen.
  engine::Ref<MainMenuController> mainmenu_controller;

  /// Publishes the session.
  void awake() override;
  /// Puts the match to rest and opens the main menu (runs before the first frame tick); shows the
  /// profile's load notice in the message box when the load mended or set aside the profile.
  void start() override;
  /// Names callable by buttons.
  const engine::MethodTable& methods() const override;

  /// Opens the main menu.
  void go_main_menu();
  /// Opens the customization screen.
  void go_customization_menu();
  /// Starts a match at round 0 with its matchmaking.
  void go_gameplay();

  /// The screen that is open.
  SessionState get_state() const { return state; }

 private:
  void set_state(SessionState new_state);

  SessionState state = SessionState::INIT;
};

/// Name of a session state, for log lines and test messages.
const char* to_string(SessionManager::SessionState state);

}  // namespace game
