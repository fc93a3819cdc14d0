/*
 * Runs the rounds of a game as a state machine: set_state drops pending delayed calls, runs the
 * entry step of the new state and then stores it. The usual path is READY, which draws a course
 * and places the player, then MATCHMAKING, COUNTDOWN and GO, the last two reached through delayed
 * calls. During GO, deaths and finishers change the lives and the winner count until the race ends
 * in CLEARED or LOST, whose entry shows the result and asks for a course load. CLEARED also
 * advances current_round, from which the next READY reads its row of the round table.
 */
#include "game/flow/gameplay_controller.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/bots/bots_manager.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/flow/level_builder.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/level_panel_ui.h"
#include "game/flow/matchmaking_controller.h"
#include "game/flow/session_manager.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/fade_screen.h"

namespace game {

// A value outside the enumeration gives "?" instead of running off the end of the function.
const char* to_string(GameState state) {
  switch (state) {
    case GameState::INACTIVE:
      return "INACTIVE";
    case GameState::READY:
      return "READY";
    case GameState::MATCHMAKING:
      return "MATCHMAKING";
    case GameState::COUNTDOWN:
      return "COUNTDOWN";
    case GameState::GO:
      return "GO";
    case GameState::FAILED:
      return "FAILED";
    case GameState::CLEARED:
      return "CLEARED";
    case GameState::LOST:
      return "LOST";
  }
  return "?";
}

namespace {

// Lets the entry steps switch panels that the scene left unassigned: an empty reference is
// skipped.
void activate(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->set_active(active);
}

void show_result(const engine::Ref<LevelCompleteUI>& screen, int coins,
                 LevelCompleteUI::UI_TYPE type, std::optional<std::string> place = std::nullopt) {
  if (screen) screen->show(coins, type, std::move(place));
}

}  // namespace

// Collects the direct children of levels_root as the courses and switches them all off, so that
// load_level can show just one. A course's index is its place among those children, which means
// that reordering them changes which course an index in the round table selects.
void GameplayController::awake() {
  instance = this;
  levels_objects.clear();
  if (!levels_root) return;
  for (engine::Transform* child : levels_root->children()) {
    engine::GameObject& course = child->game_object();
    course.set_active(false);
    levels_objects.emplace_back(course);
  }
}

void GameplayController::set_game_inactive() {
  set_state(GameState::INACTIVE);
}

// Starts a new game from round 0. The reset comes first because entering READY already draws the
// course and reads the bots and slots for current_round.
void GameplayController::set_game_ready() {
  current_round = 0;
  set_state(GameState::READY);
}

void GameplayController::go_matchmaking() {
  set_state(GameState::MATCHMAKING);
  if (FadeScreen::instance) FadeScreen::instance->fadeOut();
}

void GameplayController::on_button_play() {
  if (!FadeScreen::instance) {
    go_matchmaking();
    return;
  }
  // The callback holds a Ref and tests it, since the controller may be gone by the time the fade
  // calls back. The state changes only then, and go_matchmaking fades the picture in again
  // afterwards.
  const engine::Ref<GameplayController> self(this);
  FadeScreen::instance->fadeIn([self] {
    if (self) self->go_matchmaking();
  });
}

// CLEARED has already advanced current_round and set must_load_level, so passing through READY
// loads the next round's course and places the player before matchmaking starts.
void GameplayController::on_button_next_level() {
  set_state(GameState::READY);
  set_state(GameState::MATCHMAKING);
}

void GameplayController::on_button_replay() {
  if (SessionManager::instance) SessionManager::instance->go_main_menu();
}

// With lives at 0 the LOST entry shows the result at once, without the delay, and with no coins.
// Outside GO only the state value changes and no screen appears.
void GameplayController::on_button_leave() {
  coins_reward = 0;
  lives = 0;
  set_state(GameState::LOST);
}

// Returns true only when this death used up the last life and ended the race. With 3 lives the
// first two deaths return false and the third returns true. In the tutorial deaths cost nothing.
bool GameplayController::player_died() {
  if (tutorial) return false;
  lives -= 1;
  update_lives_ui();
  if (lives > 0) return false;
  player_lost_level();
  return true;
}

void GameplayController::player_lost_level() {
  // The reward is set before the state change because the LOST entry may show it immediately.
  coins_reward = lost_reward(current_round);
  set_state(GameState::LOST);
}

// The player clears the round while a slot is free. The player is not added to winners_count here;
// enter_cleared accounts for that place itself.
void GameplayController::player_finished_level() {
  if (game_state != GameState::GO) return;
  if (winners_count < winners_max)
    set_state(GameState::CLEARED);
  else
    player_lost_level();
}

// Counts a finisher other than the player. Filling the last slot ends the race for the player:
// with winners_max 3 and two winners so far, this call makes it 3/3 and the player loses.
void GameplayController::new_winner() {
  if (game_state != GameState::GO) return;
  if (winners_count >= winners_max) {
    player_lost_level();
    return;
  }
  winners_count += 1;
  update_winners_counter();
  if (winners_count == winners_max) player_lost_level();
}

// Goes straight back into the race, skipping matchmaking and countdown. READY is still needed in
// between, as it refills the lives, clears the winner count and puts the player back on the start.
void GameplayController::continue_after_fail() {
  set_state(GameState::READY);
  set_state(GameState::GO);
}

void GameplayController::camera_reset_lost() {
  if (game_state != GameState::LOST || !camera_controller) return;
  if (engine::Ref<engine::Transform> body = player_body())
    camera_controller->set_target(body, false);
}

// Icon i is lit while lives is greater than i: with 2 lives, icons 0 and 1 are on and icon 2 is
// off. At most three icons are used.
void GameplayController::update_lives_ui() {
  for (std::size_t i = 0; i < go_lives.size() && i < 3; ++i)
    if (go_lives[i]) go_lives[i]->set_active(lives > static_cast<int>(i));
}

void GameplayController::update_winners_counter() {
  if (text_winners_count)
    text_winners_count->text = std::to_string(winners_count) + "/" + std::to_string(winners_max);
}

// Common first step of the entry steps, after which each one switches on just what its state
// needs. gameplay_ui is not included; only INACTIVE hides it.
void GameplayController::deactivate_all() {
  activate(go_panel, false);
  if (player_input) player_input->set_active(false);
  activate(ready_panel, false);
  activate(count_down_panel, false);
  activate(level_panel, false);
}

void GameplayController::load_level(int level_to_load_index) {
  for (auto& course : levels_objects) activate(course, false);
  const int count = static_cast<int>(levels_objects.size());
  if (count == 0) {
    engine::log().error("GameplayController: no courses under levels_root");
    return;
  }
  // An index past the end falls back to the last course: with 5 courses, index 7 loads course 4.
  if (level_to_load_index >= count) level_to_load_index = count - 1;
  current_level_index = level_to_load_index;
  engine::GameObject& course = *levels_objects[static_cast<std::size_t>(level_to_load_index)];
  course.set_active(true);
  current_level = course.get_component<LevelBuilder>();
  if (!current_level) {
    engine::log().error("GameplayController: course '" + course.name() + "' has no LevelBuilder");
    return;
  }
  current_level->build();
  // Cleared only after a successful build, so after a failed load the next READY tries again.
  must_load_level = false;
}

void GameplayController::set_state(GameState new_state) {
  // Every state that acts drops the delayed calls of the state before: a "matchmaking_finished"
  // or "count_down_anim_finished" of a round the player has left must not restart a race.
  if (entry_acts(new_state)) {
    // Must come before enter, which may schedule the delayed calls of the new state; cancelling
    // afterwards would drop those too.
    cancel_invoke();
    enter(new_state);
  }
  // Stored last, so entry_acts and the entry step still see the state being left. A finisher
  // reported while enter_go is running is therefore not counted yet.
  game_state = new_state;
}

bool GameplayController::entry_acts(GameState new_state) const {
  // CLEARED and LOST act only on a running race, FAILED never; from any other state only the
  // value changes.
  switch (new_state) {
    case GameState::FAILED:
      return false;
    case GameState::CLEARED:
    case GameState::LOST:
      return game_state == GameState::GO;
    default:
      return true;
  }
}

void GameplayController::enter(GameState new_state) {
  switch (new_state) {
    case GameState::INACTIVE:
      return enter_inactive();
    case GameState::READY:
      return enter_ready();
    case GameState::MATCHMAKING:
      return enter_matchmaking();
    case GameState::COUNTDOWN:
      return enter_countdown();
    case GameState::GO:
      return enter_go();
    case GameState::FAILED:
      return;
    case GameState::CLEARED:
      return enter_cleared();
    case GameState::LOST:
      return enter_lost();
  }
}

void GameplayController::enter_inactive() {
  deactivate_all();
  game_object().set_active(false);
  activate(gameplay_ui, false);
}

// The order matters here. set_round_table supplies winners_max for the counter and the bot count
// for seat_player, and the course must be loaded before the player is placed on its spawn point
// and the camera is aimed at its finish.
void GameplayController::enter_ready() {
  tutorial = !DataManager::instance().user_data.tuto_done;
  deactivate_all();
  current_level_index = tutorial ? round_table.tutorial_course : draw_course(current_round);
  lives = round_table.lives;
  update_lives_ui();
  winners_count = 0;
  set_round_table();
  update_winners_counter();
  game_object().set_active(true);
  activate(gameplay_ui, true);
  activate(ready_panel, true);
  if (must_load_level) load_level(current_level_index);
  if (bots_manager) bots_manager->kill_bots();
  place_player();
  frame_course();
  activate(level_panel, true);
  if (level_panel_ui) level_panel_ui->set_round(current_round);
}

int GameplayController::draw_course(int round) {
  const std::vector<int>& choices = round_table.round(round).courses;
  return choices[static_cast<std::size_t>(random().range(0, static_cast<int>(choices.size())))];
}

void GameplayController::set_round_table() {
  const RoundSettings& row = round_table.round(current_round);
  int bots = row.bots;
  winners_max = row.slots;
  // The tutorial replaces the row with a race without bots and a single slot. Round -1 makes the
  // increment in enter_cleared lead to round 0, the first real round.
  if (tutorial) {
    current_round = -1;
    winners_max = 1;
    bots = 0;
  }
  if (bots_manager) bots_manager->bot_count = bots;
}

void GameplayController::place_player() {
  if (!player_controller) {
    engine::log().error("GameplayController: no player_controller to place");
    return;
  }
  player_controller->first_init(DataManager::instance().user_data.current_skin, false);
  if (!current_level || current_level->spawn_points.empty() || !current_level->spawn_points[0]) {
    // A course the scene got wrong: said once, and the round goes on without a placement
    // rather than bringing the game down.
    engine::log().error("GameplayController: the course has no spawn point for the player");
    return;
  }
  // Has to run before set_ready, since it may exchange the spawn point at index 0, the one the
  // player is put on.
  seat_player();
  player_controller->set_ready(current_level->spawn_points[0]->position(), engine::identity());
}

void GameplayController::frame_course() {
  if (!camera_controller) return;
  camera_controller->set_camera_target({0, 0, -80}, true);
  camera_controller->set_camera_rot_target({40, 0, 0}, true);
  if (current_level) camera_controller->set_target(current_level->Finish_Position, true);
}

engine::Ref<engine::Transform> GameplayController::player_body() const {
  if (!player_controller || !player_controller->rigidbody) return nullptr;
  return player_controller->rigidbody->transform();
}

void GameplayController::enter_matchmaking() {
  deactivate_all();
  if (CoinsController::instance) CoinsController::instance->hide();
  game_object().set_active(true);
  activate(gameplay_ui, true);
  activate(level_panel, true);
  if (matchmaking_controller) matchmaking_controller->show();
  // Until this call the camera stays on the finish chosen by frame_course; then it travels back to
  // the player. Entering COUNTDOWN cancels it if it is still pending.
  invoke("camera_start_scrolling_level", kCameraScrollDelay);
  invoke("matchmaking_finished", kMatchmakingTime);
}

void GameplayController::enter_countdown() {
  deactivate_all();
  activate(gameplay_ui, true);
  game_object().set_active(true);
  activate(count_down_panel, true);
  invoke("count_down_anim_finished", kCountdownTime);
  if (!camera_controller) return;
  camera_controller->slerp = true;
  camera_controller->follow_speed = 0;
  camera_controller->follow_rot_speed = 5;
  camera_controller->transition_speed = 5;
  if (engine::Ref<engine::Transform> body = player_body())
    camera_controller->set_target(body, false);
  camera_controller->camera_target_pos = camera_controller->camera_default_pos;
  camera_controller->camera_target_rot = engine::euler(25, 0, 0);
}

void GameplayController::enter_go() {
  deactivate_all();
  activate(go_panel, true);
  if (player_input) player_input->set_active(true);
  // Needs the player input switched on just above, because the stick can only be found under a
  // finger once it is shown.
  press_fingers_held_on_stick();
  if (player_controller) player_controller->set_go();
  if (bots_manager) bots_manager->set_go();
  activate(level_panel, false);
}

// Lets a finger that was already resting where the stick appears steer from the first moment,
// without being lifted. For each free pressed pointer it walks from the object hit up through its
// parents, so touching a child of the stick counts as touching the stick.
void GameplayController::press_fingers_held_on_stick() {
  if (!player_input || !player_input->virtual_stick) return;
  auto* events = scene().find_service<engine::EventSystem>();
  auto* ui = scene().find_service<engine::UISystem>();
  if (!events || !ui) return;
  ui->layout();  // the controls were shown just now
  const engine::Transform& stick = player_input->virtual_stick->transform();
  for (const int id : events->pressed_pointer_ids()) {
    const engine::PointerEventData* p = events->pointer(id);
    // A press that took something (a button over the countdown) keeps it.
    if (!p || p->pointer_press || p->pointer_drag) continue;
    for (engine::GameObject* hit = ui->raycast(p->position); hit;
         hit = hit->transform().parent() ? &hit->transform().parent()->game_object() : nullptr)
      if (&hit->transform() == &stick) {
        events->press_again(id);
        break;
      }
  }
}

void GameplayController::enter_cleared() {
  deactivate_all();
  if (tutorial) {
    // In memory only: the payment's save on the result screen stores it with the coins.
    DataManager::instance().user_data.tuto_done = true;
    show_result(level_complete_controller, round_table.tutorial_coins,
                LevelCompleteUI::UI_TYPE::WIN);
  } else if (current_round == round_table.final_round()) {
    show_result(level_complete_controller, round_table.win_coins, LevelCompleteUI::UI_TYPE::WIN);
  } else {
    // winners_count holds the others who finished earlier, so the player comes one after them:
    // with 2 winners and 5 slots the text is "3/5".
    const int place = std::min(winners_count + 1, winners_max);
    show_result(level_complete_controller, round_table.round_coins, LevelCompleteUI::UI_TYPE::ROUND,
                std::to_string(place) + "/" + std::to_string(winners_max));
  }
  must_load_level = true;
  current_round += 1;
  if (bots_manager) bots_manager->set_lost();
}

void GameplayController::enter_lost() {
  deactivate_all();
  if (player_controller) player_controller->set_lost();
  if (bots_manager) bots_manager->set_lost();
  // lives is 0 after the last death or on leaving, and the screen opens at once. A loss with lives
  // left, as when the slots fill up, waits for the delay, and moving on to another acting state
  // such as READY cancels it.
  if (lives == 0)
    delayed_show_lost_screen_now();
  else
    invoke("delayed_show_lost_screen", kLostScreenDelay);
  must_load_level = true;
}

// Gives the player a random start in the front half of the seats in use, avoiding the place of the
// previous draw. It changes the course's own spawn_points, so index 0 remains the player's seat
// and the chosen seat's index receives the player's former point.
void GameplayController::seat_player() {
  std::vector<engine::Ref<engine::Transform>>& points = current_level->spawn_points;
  const int racers = bots_manager ? 1 + bots_manager->bot_count : 1;
  const int used = std::min(static_cast<int>(points.size()), racers);
  for (int i = 0; i < used; ++i)
    if (!points[static_cast<std::size_t>(i)]) return;  // a grid with holes stays as it is
  if (used < 2) return;
  // The round's seats from the front of the grid to its back: the start faces +z.
  std::vector<int> order(static_cast<std::size_t>(used));
  for (int i = 0; i < used; ++i) order[static_cast<std::size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return points[static_cast<std::size_t>(a)]->position().z >
           points[static_cast<std::size_t>(b)]->position().z;
  });
  std::vector<int> places;
  // The half is rounded up: 5 seats give places 0 to 2, and if the last draw was 1, the choice is
  // between 0 and 2. With 2 seats only place 0 qualifies, so it is put back below when it was also
  // the last one.
  for (int place = 0; place < (used + 1) / 2; ++place)
    if (place != last_seat_place) places.push_back(place);
  if (places.empty()) places.push_back(0);
  const int place =
      places[static_cast<std::size_t>(random().range(0, static_cast<int>(places.size())))];
  last_seat_place = place;
  // order turns a place into an index: for z values 0, 6, 3, 9 it is 3, 1, 2, 0, so place 1 swaps
  // points 0 and 1.
  std::swap(points[0], points[static_cast<std::size_t>(order[static_cast<std::size_t>(place)])]);
}

// The delayed calls below need no state test of their own: every state that acts drops them
// (see set_state), so one that arrives still belongs to the state that asked for it.
void GameplayController::camera_start_scrolling_level() {
  if (!camera_controller) return;
  camera_controller->slerp = false;
  camera_controller->follow_speed = 0.3f;
  if (engine::Ref<engine::Transform> body = player_body())
    camera_controller->set_target(body, false);
  camera_controller->camera_target_pos = camera_controller->camera_default_pos;
  camera_controller->transition_speed = 1.5f;
}

void GameplayController::matchmaking_finished() {
  go_countdown();
}

void GameplayController::go_countdown() {
  if (matchmaking_controller) matchmaking_controller->hide();
  set_state(GameState::COUNTDOWN);
}

void GameplayController::count_down_anim_finished() {
  set_state(GameState::GO);
}

void GameplayController::delayed_show_lost_screen() {
  delayed_show_lost_screen_now();
}

void GameplayController::delayed_show_lost_screen_now() {
  show_result(level_complete_controller, coins_reward, LevelCompleteUI::UI_TYPE::LOST);
}

// The names given to invoke in the entry steps appear here as well, so renaming one means changing
// both strings.
const engine::MethodTable& GameplayController::methods() const {
  static const auto table = engine::MethodTable::of<GameplayController>(
      Behaviour::methods(),
      {{"camera_start_scrolling_level", &GameplayController::camera_start_scrolling_level},
       {"matchmaking_finished", &GameplayController::matchmaking_finished},
       {"count_down_anim_finished", &GameplayController::count_down_anim_finished},
       {"delayed_show_lost_screen", &GameplayController::delayed_show_lost_screen},
       {"set_game_inactive", &GameplayController::set_game_inactive},
       {"set_game_ready", &GameplayController::set_game_ready},
       {"go_matchmaking", &GameplayController::go_matchmaking},
       {"on_button_play", &GameplayController::on_button_play},
       {"on_button_next_level", &GameplayController::on_button_next_level},
       {"on_button_replay", &GameplayController::on_button_replay},
       {"on_button_leave", &GameplayController::on_button_leave},
       {"continue_after_fail", &GameplayController::continue_after_fail},
       {"camera_reset_lost", &GameplayController::camera_reset_lost}});
  return table;
}

}  // namespace game
