#pragma once
// The match: a knockout of up to four rounds (or the tutorial round), driven as a state machine
// whose entry actions prepare the course, the characters, the camera and the panels.

#include <string>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "game/flow/round_table.h"

namespace game {

class PlayerInput;
class CameraController;
class MatchmakingController;
class LevelCompleteUI;
class LevelPanelUI;
class PlayerController;
class BotsManager;
class LevelBuilder;

/// The states of the match; other behaviours compare against them.
enum class GameState {
  INACTIVE = 0,     ///< No match; the gameplay object and its UI are inactive.
  READY = 1,        ///< Round prepared; always followed at once by MATCHMAKING or GO.
  MATCHMAKING = 2,  ///< The matchmaking screen (5 s) while the camera flies to the character.
  COUNTDOWN = 3,    ///< The countdown panel (2 s).
  GO = 4,           ///< The race runs.
  FAILED = 5,       ///< No entry actions; nothing enters it.
  CLEARED = 6,      ///< The player finished with a slot free; the result screen is up.
  LOST = 7,         ///< The round and the match are lost.
};

/// Name of a match state, for log lines and test messages.
const char* to_string(GameState state);

// How the match's events arrive (see also game/flow/README.md):
//
// - Thread: everything runs on the engine's main thread, inside one `Scene::tick`; there are no
//   locks and nothing is queued by the match itself.
// - Where in the frame each entry point is called from:
//   * `player_died`, `player_finished_level`, `new_winner` come from the characters' contact
//     handlers (an "Obstacle_Trigger" or "Finish_Trigger" entered), i.e. from the contact
//     callbacks that follow a physics step. They run before this frame's `update()` and before
//     its delayed calls, and may come several times in one frame (one per character and step).
//   * `on_button_leave`, `on_button_play`, `on_button_next_level` (the result screen's next
//     button) come with the frame's UI events, before `update()`.
//   * "camera_start_scrolling_level", "matchmaking_finished", "count_down_anim_finished" and
//     "delayed_show_lost_screen" are this machine's delayed calls; the result screen's
//     "delayed_close" (1 s after a collection) and "close" (2 s after a tripled one) lead back
//     to the main menu. Both kinds run after `update()`, in due order.
//   * `set_game_inactive`, `set_game_ready`, `go_matchmaking` come from `SessionManager`: at
//     start-up (its `start()`, before the first frame tick), from the menu's play button and
//     from the result screen's way back to the main menu. An ad's reward arrives with the UI
//     events, its close in the ad unit's `update()`; both reach only the result screen.
// - Order inside a state change: the entry actions run first and `game_state` is stored last, so
//   anything the entry actions call still reads the old state through `gameState()` (the bots'
//   `set_lost` during LOST's entry see GO), and the caller reads the new state once `set_state`
//   has returned (a bot whose finish filled the last slot reads LOST after `new_winner`).
// - Re-entry: the characters call in while inside their own state change, and the match calls
//   back into them before returning. `player_died` -> `player_lost_level` -> LOST ->
//   `PlayerController::set_lost` reaches the player's character inside its DEATH entry (it is
//   already INACTIVE, so it only stores LOST and never comes back); `new_winner` -> LOST ->
//   `BotsManager::set_lost` reaches the finishing bot inside its WIN entry (it only stores LOST);
//   `player_finished_level` -> CLEARED -> the result screen and the bots' `set_lost`. The
//   machine's own entry actions never call `set_state` again.
// - Delayed calls: every state change that runs entry actions first drops this machine's pending
//   delayed calls, so one that arrives belongs to the state that asked for it (a round the player
//   left cannot restart under the main menu). CLEARED or LOST reported outside GO, and FAILED,
//   only store the state and keep them. The characters' own delayed calls are theirs: a dead
//   character's "back_to_checkpoint" fires 1 s later even on its hidden object and even when the
//   round has ended meanwhile (it is then placed again but stays hidden).
// - What may be gone meanwhile: the bots of a round are destroyed by `kill_bots` at the next READY
//   (at the end of that frame; their pending delayed calls are dropped with them and every
//   reference to them, the roster's and the camera's, reads null from then on). The match object
//   and the gameplay UI are inactive in INACTIVE; delayed calls still reach inactive objects.

/// The match state machine: rounds, slots, lives, course choice, matchmaking, countdown, race
/// and result. One per scene. The callback contract of its events is written above.
class GameplayController : public engine::Behaviour {
 public:
  /// The one match machine, published on creation.
  static inline engine::Ref<GameplayController> instance;

  /// The player's touch controls.
  engine::Ref<PlayerInput> player_input;
  /// The follow camera rig.
  engine::Ref<CameraController> camera_controller;
  /// The matchmaking screen.
  engine::Ref<MatchmakingController> matchmaking_controller;
  /// The result screen.
  engine::Ref<LevelCompleteUI> level_complete_controller;
  /// The round progress panel.
  engine::Ref<LevelPanelUI> level_panel_ui;
  /// Parent of the courses; its children in order are courses 0, 1, 2, ...
  engine::Ref<engine::Transform> levels_root;
  /// The gameplay UI root.
  engine::Ref<engine::GameObject> gameplay_ui;
  /// Panel shown in READY.
  engine::Ref<engine::GameObject> ready_panel;
  /// Panel shown during the countdown.
  engine::Ref<engine::GameObject> count_down_panel;
  /// In-race panel.
  engine::Ref<engine::GameObject> go_panel;
  /// Scene object of the round progress panel.
  engine::Ref<engine::GameObject> level_panel;
  /// The player's character.
  engine::Ref<PlayerController> player_controller;
  /// The winners counter, "count/slots".
  engine::Ref<engine::Text> text_winners_count;
  /// The three life icons.
  std::vector<engine::Ref<engine::GameObject>> go_lives;
  /// The bot roster.
  engine::Ref<BotsManager> bots_manager;
  /// The course objects, children of `levels_root` in child order (filled on creation).
  std::vector<engine::Ref<engine::GameObject>> levels_objects;
  /// The loaded course; its spawn points place the characters.
  engine::Ref<LevelBuilder> current_level;

  /// The rounds, lives and rewards of a match: assets/round_table.json in the game (the scene
  /// builder sets it), the same values by default.
  RoundTable round_table;
  /// The consolation coins of `round` (0 past the table's list).
  int lost_reward(int round) const { return round_table.lost_reward(round); }
  /// Seconds from the start of matchmaking to the camera's flight towards the character.
  static constexpr float kCameraScrollDelay = 0.5f;
  /// Seconds of matchmaking.
  static constexpr float kMatchmakingTime = 5;
  /// Seconds of countdown.
  static constexpr float kCountdownTime = 2;
  /// Seconds from the bots filling the last slot to the lost screen.
  static constexpr float kLostScreenDelay = 1;

  /// Publishes the machine and collects (and deactivates) the courses under `levels_root`.
  void awake() override;
  /// Names callable by delayed calls, clips and buttons.
  const engine::MethodTable& methods() const override;

  /// The current state.
  GameState gameState() const { return game_state; }

  /// Puts the match to rest (no match; gameplay object and UI inactive).
  void set_game_inactive();
  /// Starts a match at round 0 and prepares its first round.
  void set_game_ready();
  /// Opens the matchmaking screen and fades the screen cover out.
  void go_matchmaking();
  /// Fades the cover in, then starts matchmaking (a play button's target).
  void on_button_play();
  /// Prepares the next round and starts its matchmaking (the qualified screen's next button).
  void on_button_next_level();
  /// Back to the main menu (the failed screen's continue).
  void on_button_replay();
  /// Gives up the round: no reward, no lives, LOST (the leave button's target).
  void on_button_leave();
  /// The player's character died; true when the round is thereby lost, false when it respawns.
  bool player_died();
  /// The player's character crossed the finish.
  void player_finished_level();
  /// A bot crossed the finish and takes a slot.
  void new_winner();
  /// Ends the round as lost with the round's consolation reward.
  void player_lost_level();
  /// A fresh round without matchmaking or countdown (READY, then GO); bound by scene data.
  void continue_after_fail();
  /// While LOST, the camera goes back to following the player's character; bound by scene data.
  void camera_reset_lost();

  /// Round index: 0 to the final's (one more once the final is won), -1 in the tutorial.
  int get_current_round() const { return current_round; }
  /// Lives left in the round.
  int get_lives() const { return lives; }
  /// Bots that finished in the round.
  int get_winners_count() const { return winners_count; }
  /// Qualification slots of the round.
  int get_winners_max() const { return winners_max; }
  /// Index of the chosen course in `levels_objects` (-1 before the first round).
  int get_current_level_index() const { return current_level_index; }
  /// Whether the next READY loads a course.
  bool get_must_load_level() const { return must_load_level; }
  /// Whether the round is the tutorial.
  bool is_tutorial() const { return tutorial; }
  /// Coins offered on the lost screen.
  int get_coins_reward() const { return coins_reward; }

 private:
  void set_state(GameState new_state);
  /// Whether entering `new_state` from the current state runs its entry actions.
  bool entry_acts(GameState new_state) const;
  /// The entry actions of `new_state`, one helper per state.
  void enter(GameState new_state);
  void enter_inactive();
  void enter_ready();
  void enter_matchmaking();
  void enter_countdown();
  void enter_go();
  /// A finger (or the mouse button) held on the stick's area while the controls were hidden
  /// pressed nothing: now that they are shown it is pressed again where it is, so a thumb held
  /// through the countdown steers from the start as a press made at GO would.
  void press_fingers_held_on_stick();
  void enter_cleared();
  void enter_lost();
  /// A course for `round` drawn from its choices (the final's beyond the table).
  int draw_course(int round);
  /// The round's bots and qualifying slots (the tutorial's: no bots, one slot, round -1).
  void set_round_table();
  /// Sets the player's character up and places it on its seat of the grid.
  void place_player();
  /// The camera's overview of the course before matchmaking.
  void frame_course();
  /// The player's body, or null when there is no character or it has no body.
  engine::Ref<engine::Transform> player_body() const;
  void update_lives_ui();
  void update_winners_counter();
  void deactivate_all();
  void load_level(int level_to_load_index);
  void camera_start_scrolling_level();
  void matchmaking_finished();
  void go_countdown();
  void count_down_anim_finished();
  void delayed_show_lost_screen();
  void delayed_show_lost_screen_now();
  /// Puts the player on a seat of the front half of the round's grid (the spawn points it fills:
  /// the player's and the bots'), drawn from the random source, never the place of the round
  /// before when there is another; the seat's point becomes entry 0 and the point it replaces
  /// goes to a bot.
  void seat_player();

  GameState game_state = GameState::INACTIVE;
  int winners_max = 0;
  int winners_count = 0;
  int current_level_index = -1;
  bool must_load_level = true;
  int current_round = 0;
  int lives = 3;
  bool tutorial = true;
  int coins_reward = 0;
  /// The place (0 = the front of the grid) the player started from in the round before; -1 none.
  int last_seat_place = -1;
};

}  // namespace game
