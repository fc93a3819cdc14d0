// What helps a player in the race, in the built game scene: the marker over their own character,
// the tutorial's control prompts (as a scripted tutorial run meets them, by touch, keys and pad),
// and the race's finish counter that goes on counting while the round is watched.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ad_network_scope.h"
#include "content/desktop_controls.h"
#include "content/game_scene.h"
#include "engine/ads/test_ad_network.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/race_standings.h"
#include "game/flow/watch_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/player_marker.h"
#include "game/ui/tutorial_prompts.h"
#include "test_world.h"

namespace {

using engine::Key;
using engine::Vec2;
using engine::Vec3;
using game::GameplayController;
using game::GameState;
using game::PlayerActionState;
using Step = game::TutorialPrompts::Step;

constexpr const char* kMarker = "GlobalCanvas/GameplayUI/PlayerMarker";
constexpr const char* kPrompts = "GlobalCanvas/GameplayUI/TutorialPrompts";

struct GuideGame {
  AdNetworkScope scope{std::make_shared<engine::ads::TestAdNetwork>()};
  TestWorld w;
  content::GameScene g = content::build_game_scene(w.scene);
  GuideGame() { content::add_desktop_controls(w.scene, g); }

  engine::Input& input() { return w.scene.service<engine::Input>(); }
  void tap(const std::string& path) {
    ASSERT_NE(w.scene.find(path), nullptr) << path;
    w.scene.service<engine::EventSystem>().tap(path);
    w.run_frames(1);
  }
  /// From the main menu into a race (the tutorial unless `tutorial_done`), stopped at `state`.
  void start(bool tutorial_done, GameState state = GameState::GO) {
    game::DataManager::instance().user_data.tuto_done = tutorial_done;
    w.run_seconds(1.2f);
    tap("GlobalCanvas/MainMenu/Play");
    for (int i = 0; i < 60 * 10 && g.match->gameState() != state; ++i) w.run_frames(1);
    ASSERT_EQ(g.match->gameState(), state);
  }
  game::PlayerMarker& marker() {
    return *w.scene.find(kMarker)->get_component<game::PlayerMarker>();
  }
  game::TutorialPrompts& prompts() {
    return *w.scene.find(kPrompts)->get_component<game::TutorialPrompts>();
  }
  /// The prompt shown, checked to fit its plate.
  std::string prompt_text() {
    const engine::Text& t = *prompts().text;
    EXPECT_LE(t.preferred_width(), t.game_object().get_component<engine::RectTransform>()->width())
        << '"' << t.text << "\" runs past its plate";
    return t.text;
  }
  /// Where the race camera draws the player's head now.
  Vec2 projected_head() {
    const Vec3 p = g.camera->world_to_screen_point(g.player->transform().position() +
                                                   Vec3(0, marker().head_height, 0));
    return {p.x, p.y};
  }
  Vec2 stick_centre() { return g.stick->base_transform->screen_rect().center(); }
  /// A key press and release from a keyboard, or from a pad's button.
  void key(Key k, bool pad = false) {
    input().deliver({engine::InputEventType::KEY_DOWN, 0, {}, k, {}, pad});
    w.run_frames(1);
    input().deliver({engine::InputEventType::KEY_UP, 0, {}, k, {}, pad});
    w.run_frames(1);
  }
  /// Puts the character `before` world units ahead of the tutorial's gap, standing still.
  void stand_before_gap(float before) {
    const auto& places = prompts().jump_places;
    ASSERT_FALSE(places.empty()) << "the tutorial has a gap";
    const engine::Transform& gap = *places.front();
    const Vec3 at = gap.position() - gap.rotation() * Vec3(0, 0, before) + Vec3(0, 1.1f, 0);
    g.player->rigidbody->set_velocity({0, 0, 0});
    g.player->transform().set_position(at);
    w.run_seconds(0.5f);
  }
  /// Runs until the character's action is one of `states` (at most `seconds`).
  bool run_until_action(std::initializer_list<PlayerActionState> states, float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      for (PlayerActionState s : states)
        if (g.player->action_state == s) return true;
      w.run_frames(1);
    }
    return false;
  }
};

struct RaceGuides : ::testing::Test, GuideGame {};

// ---- the marker over the player's character

TEST_F(RaceGuides, TheMarkerFollowsThePlayersHeadNamedOnTheGridAndYouInTheRace) {
  start(true, GameState::COUNTDOWN);
  w.run_seconds(0.5f);
  game::PlayerMarker& m = marker();
  ASSERT_TRUE(m.shown()) << "on the start grid";
  EXPECT_TRUE(m.name_object->active_self());
  EXPECT_EQ(m.name_text->text, game::DataManager::instance().user_data.name);
  // Drawn first on the race's canvas: the bar and the controls stay over it.
  EXPECT_EQ(w.scene.find(kMarker)->transform().sibling_index(), 0);

  for (int i = 0; i < 60 * 3 && g.match->gameState() != GameState::GO; ++i) w.run_frames(1);
  ASSERT_EQ(g.match->gameState(), GameState::GO);
  w.run_frames(1);
  EXPECT_FALSE(m.name_object->active_self()) << "the name only until the start";
  // Running: every frame the marker stands where this frame draws the head.
  input().press_key(Key::UP);
  std::optional<Vec2> first;
  for (int i = 0; i < 90; ++i) {
    w.run_frames(1);
    ASSERT_TRUE(m.shown()) << "frame " << i;
    const Vec2 head = projected_head();
    EXPECT_NEAR(m.screen_point().x, head.x, 0.5f) << "frame " << i;
    EXPECT_NEAR(m.screen_point().y, head.y, 0.5f) << "frame " << i;
    const Vec3 drawn = m.marker->transform().position();
    EXPECT_NEAR(drawn.x, head.x, 0.5f);
    EXPECT_NEAR(drawn.y, head.y, 0.5f);
    if (!first) first = head;
  }
  input().release_key(Key::UP);
  EXPECT_GT(engine::length(g.player->transform().position() - g.player->get_spawn_position()), 2.0f)
      << "the character ran while it was followed";

  // A camera looking away from the character: nothing to point at.
  g.camera_rig->set_enabled(false);
  const engine::Quat facing = g.camera->transform().rotation();
  g.camera->transform().set_rotation(facing * engine::euler(0, 180, 0));
  w.run_frames(1);
  EXPECT_FALSE(m.shown()) << "behind the camera";
  g.camera->transform().set_rotation(facing * engine::euler(0, 60, 0));
  w.run_frames(1);
  EXPECT_FALSE(m.shown()) << "off the side of the screen";
  g.camera->transform().set_rotation(facing);
  w.run_frames(1);
  EXPECT_TRUE(m.shown()) << "back in sight";
  g.camera_rig->set_enabled(true);

  // Out of the race: the marker goes.
  tap("GlobalCanvas/GameplayUI/Go/Leave");
  EXPECT_FALSE(m.shown());
  w.run_seconds(1);
  EXPECT_FALSE(m.shown()) << "not over the result screen";
}

TEST_F(RaceGuides, TheMarkerHidesWhileTheCharacterComesBackFromAFall) {
  start(true);
  ASSERT_TRUE(marker().shown());
  // Into the sea under the course: the character is out until its checkpoint call.
  const Vec3 spawn = g.player->get_spawn_position();
  g.player->transform().set_position(spawn + Vec3(0, -40, 0));
  for (int i = 0; i < 60 && g.player->player_state == game::PlayerState::GO; ++i) w.run_frames(1);
  ASSERT_NE(g.player->player_state, game::PlayerState::GO) << "the fall knocked it out";
  w.run_frames(1);
  EXPECT_FALSE(marker().shown());
  w.run_seconds(1.5f);
  ASSERT_EQ(g.player->player_state, game::PlayerState::GO) << "back at the checkpoint";
  EXPECT_TRUE(marker().shown());
}

TEST_F(RaceGuides, TheMarkerGoesWhenThePlayerFinishes) {
  start(false);  // the tutorial: no bots take the slot first
  ASSERT_TRUE(marker().shown());
  ASSERT_FALSE(g.courses.empty());
  g.player->transform().set_position(g.courses.front().finish_trigger->transform().position());
  for (int i = 0; i < 30 && g.match->gameState() == GameState::GO; ++i) w.run_frames(1);
  ASSERT_EQ(g.match->gameState(), GameState::CLEARED);
  EXPECT_FALSE(marker().shown());
}

// ---- the tutorial's prompts

TEST_F(RaceGuides, TheTutorialPromptsComeAndGoAsThePlayerMovesJumpsAndDivesByTouch) {
  start(false);
  ASSERT_TRUE(g.match->is_tutorial());
  w.run_frames(1);
  ASSERT_TRUE(prompts().shown());
  EXPECT_EQ(prompt_text(), "Drag the stick to move");
  w.run_seconds(2);
  EXPECT_TRUE(prompts().shown()) << "standing still teaches nothing";

  // A thumb on the stick, pushed up for a second.
  const Vec2 c = stick_centre();
  input().press(c, 1);
  for (int i = 1; i <= 4; ++i) {
    input().move(c + Vec2(0, 30.0f * static_cast<float>(i)), 1);
    w.run_frames(1);
  }
  w.run_seconds(1);
  input().release(c + Vec2(0, 120), 1);
  w.run_frames(2);
  EXPECT_EQ(prompts().step(), Step::JUMP);
  EXPECT_FALSE(prompts().shown()) << "the jump waits for the gap";

  stand_before_gap(6);
  ASSERT_TRUE(prompts().shown());
  EXPECT_EQ(prompt_text(), "Tap JUMP to jump");

  tap("GlobalCanvas/GameplayUI/Controls/Jump");
  ASSERT_TRUE(run_until_action({PlayerActionState::JUMP_START}, 1));
  w.run_frames(1);
  EXPECT_EQ(prompt_text(), "Tap JUMP again in the air to dive");
  // Land first: the next jump starts on the ground, then a tap in the air dives.
  w.run_seconds(1.5f);
  EXPECT_TRUE(prompts().shown());
  tap("GlobalCanvas/GameplayUI/Controls/Jump");
  ASSERT_TRUE(run_until_action({PlayerActionState::JUMP_START}, 1));
  tap("GlobalCanvas/GameplayUI/Controls/Jump");
  ASSERT_TRUE(run_until_action(
      {PlayerActionState::CHARGE_AIR, PlayerActionState::DIVE_START, PlayerActionState::DIVE_END},
      1));
  w.run_frames(1);
  EXPECT_EQ(prompts().step(), Step::DONE);
  EXPECT_FALSE(prompts().shown());
  w.run_seconds(3);
  EXPECT_FALSE(prompts().shown()) << "each prompt once";
}

// The key names a prompt gives are the keys that do it: pressing what it says moves, jumps and
// dives, and the prompt goes with each.
TEST_F(RaceGuides, TheKeyPromptsNameTheBoundKeysAndFollowTheLastDevice) {
  start(false);
  w.run_frames(1);
  EXPECT_EQ(prompt_text(), "Drag the stick to move") << "touch before any key";
  key(Key::DOWN);
  EXPECT_EQ(prompt_text(), "Arrow keys / WASD to move");
  key(Key::DOWN, true);
  EXPECT_EQ(prompt_text(), "Left stick to move") << "a pad's d-pad";
  key(Key::S);
  EXPECT_EQ(prompt_text(), "Arrow keys / WASD to move");

  // "WASD": the first letter is up, the course ahead.
  const Vec3 before = g.player->transform().position();
  input().press_key(Key::W);
  w.run_seconds(1);
  input().release_key(Key::W);
  w.run_frames(2);
  EXPECT_GT(g.player->transform().position().z, before.z + 1) << "W runs ahead";
  EXPECT_EQ(prompts().step(), Step::JUMP);

  stand_before_gap(6);
  ASSERT_TRUE(prompts().shown());
  const std::string jump_prompt = prompt_text();
  EXPECT_EQ(jump_prompt, "SPACE to jump");
  const std::string named = jump_prompt.substr(0, jump_prompt.find(' '));
  std::optional<Key> jump_key;
  for (int k = 0; k <= static_cast<int>(Key::PAUSE); ++k)
    if (engine::key_name(static_cast<Key>(k)) == named) jump_key = static_cast<Key>(k);
  ASSERT_TRUE(jump_key) << named << " names a key";
  key(*jump_key);
  ASSERT_TRUE(run_until_action({PlayerActionState::JUMP_START}, 1)) << named << " jumps";
  w.run_frames(1);
  EXPECT_EQ(prompt_text(), "SPACE again in the air to dive");
  // Landed, a jump with a pad's A: the prompt names the pad's button; the key in the air dives.
  w.run_seconds(1.5f);
  key(*jump_key, true);
  ASSERT_TRUE(run_until_action({PlayerActionState::JUMP_START}, 1));
  EXPECT_EQ(prompt_text(), "A again in the air to dive");
  key(*jump_key);
  ASSERT_TRUE(run_until_action(
      {PlayerActionState::CHARGE_AIR, PlayerActionState::DIVE_START, PlayerActionState::DIVE_END},
      1));
  w.run_frames(1);
  EXPECT_FALSE(prompts().shown());
}

TEST_F(RaceGuides, AKnockoutRoundShowsNoPrompts) {
  start(true);
  w.run_seconds(2);
  EXPECT_FALSE(prompts().shown());
}

TEST_F(RaceGuides, ATutorialLeftAndPlayedAgainTeachesFromTheStart) {
  start(false);
  input().press_key(Key::W);
  w.run_seconds(1);
  input().release_key(Key::W);
  w.run_frames(2);
  ASSERT_EQ(prompts().step(), Step::JUMP);
  tap("GlobalCanvas/GameplayUI/Go/Leave");
  EXPECT_FALSE(prompts().shown()) << "not over the result screen";
  w.run_seconds(1);
  tap("GlobalCanvas/GameplayUI/Result/Close");
  w.run_seconds(2.5f);
  start(false);
  ASSERT_TRUE(g.match->is_tutorial()) << "a tutorial left is not done";
  w.run_frames(1);
  EXPECT_EQ(prompts().step(), Step::MOVE);
  EXPECT_TRUE(prompts().shown());
}

// ---- the matchmaking screen under the round's name

TEST_F(RaceGuides, TheMatchmakingScreenKeepsClearOfTheRoundPanelOverIt) {
  start(true, GameState::MATCHMAKING);
  w.run_seconds(game::GameplayController::kMatchmakingTime - 1);
  const char* parts[] = {
      "GlobalCanvas/GameplayUI/LevelPanel/RoundName", "GlobalCanvas/GameplayUI/LevelPanel/Progress",
      "GlobalCanvas/GameplayUI/Matchmaking/Title", "GlobalCanvas/GameplayUI/Matchmaking/Count",
      "GlobalCanvas/GameplayUI/Matchmaking/Seats"};
  std::vector<engine::Rect> rects;
  for (const char* path : parts) {
    engine::GameObject* go = w.scene.find(path);
    ASSERT_NE(go, nullptr) << path << " is shown";
    rects.push_back(go->get_component<engine::RectTransform>()->screen_rect());
  }
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const engine::Rect& a = rects[i];
      const engine::Rect& b = rects[j];
      const bool apart =
          a.x_max() <= b.x || b.x_max() <= a.x || a.y_max() <= b.y || b.y_max() <= a.y;
      EXPECT_TRUE(apart) << parts[i] << " and " << parts[j] << " overlap";
    }
}

// The seats that fill as players join stand centred on the screen, a short last row too (the
// tutorial's one seat stood alone at the left edge of an empty grid).
void expect_seat_rows_centred(engine::Scene& scene, std::size_t rows_expected) {
  engine::GameObject* seats = scene.find("GlobalCanvas/GameplayUI/Matchmaking/Seats");
  ASSERT_NE(seats, nullptr);
  const float middle = seats->get_component<engine::RectTransform>()->screen_rect().center().x;
  std::map<long, std::vector<float>> rows;  // the centres of the seats shown, by their height
  for (int i = 0; i < seats->transform().child_count(); ++i) {
    engine::GameObject& seat = seats->transform().child(i).game_object();
    if (!seat.active_self()) continue;
    const engine::Rect r = seat.get_component<engine::RectTransform>()->screen_rect();
    rows[std::lround(r.center().y)].push_back(r.center().x);
  }
  ASSERT_EQ(rows.size(), rows_expected);
  for (const auto& [y, xs] : rows) {
    float sum = 0;
    for (float x : xs) sum += x;
    EXPECT_NEAR(sum / static_cast<float>(xs.size()), middle, 1.0f) << "the row at y " << y;
  }
}

TEST_F(RaceGuides, TheTutorialsOneJoiningSeatStandsCentred) {
  start(false, GameState::MATCHMAKING);
  w.run_seconds(game::GameplayController::kMatchmakingTime - 0.9f);
  expect_seat_rows_centred(w.scene, 1);
}

TEST_F(RaceGuides, RoundZerosSixteenJoiningSeatsStandInCentredRowsOfFour) {
  start(true, GameState::MATCHMAKING);
  w.run_seconds(game::GameplayController::kMatchmakingTime - 0.9f);
  expect_seat_rows_centred(w.scene, 4);
}

// ---- the race's counter while watching

TEST_F(RaceGuides, TheFinishCounterGoesOnCountingWhileTheRoundIsWatched) {
  start(true);
  w.run_seconds(3);
  tap("GlobalCanvas/GameplayUI/Go/Leave");
  w.run_seconds(0.5f);
  const engine::Text& counter = *g.match->text_winners_count;
  const std::string frozen = counter.text;
  EXPECT_EQ(frozen, "0/12");
  tap("GlobalCanvas/GameplayUI/Result/Watch");
  ASSERT_TRUE(g.watch->watching());
  // Round 0's first bots finish after some 50 s.
  for (int i = 0; i < 70 && g.watch->watching(); ++i) {
    w.run_seconds(1);
    const int finished = std::min(g.standings->finished_count(), g.standings->slots());
    EXPECT_EQ(counter.text, std::to_string(finished) + "/12") << "second " << i;
  }
  EXPECT_GT(g.standings->finished_count(), 0);
  EXPECT_NE(counter.text, frozen);
  EXPECT_EQ(g.match->gameState(), GameState::LOST) << "watching changes nothing of the round";
}

}  // namespace
