// The game scene as the app starts it: the names the behaviours look for resolve, every button
// reaches its operation, and a player gets from start-up through the main menu into the tutorial
// and back by tapping the real buttons.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ad_network_scope.h"
#include "content/character_content.h"
#include "content/course_ambience.h"
#include "content/game_scene.h"
#include "content/press_relay.h"
#include "engine/ads/test_ad_network.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "game/bots/bots_manager.h"
#include "game/character/player_controller.h"
#include "game/character/ragdoll.h"
#include "game/character/skin.h"
#include "game/course/active_near_player.h"
#include "game/course/animation_starting_time.h"
#include "game/course/coin_controller.h"
#include "game/customization/customization_controller.h"
#include "game/customization/skin_unlocked_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/matchmaking_controller.h"
#include "game/flow/session_manager.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/options_ui.h"
#include "game/ui/play_sound.h"
#include "game/ui/ui_message_box.h"
#include "test_world.h"

namespace {

using game::GameState;
using Screen = game::SessionManager::SessionState;

// Builds the whole game scene on a test world and plays it by tapping real UI paths and letting
// simulated time pass, then reads the match, session, profile and UI objects for the outcome.
// Members are initialised in order, so the test ad network is in its scope before the world is
// made, and the scene is built on a finished world. The scene is built but has not run when a
// fixture test begins: tests call start() to reach the main menu, or skip it to look at the scene
// as built. Two tests at the end make their own world, since they need a bad course path or a
// stored profile in place before the build.
struct GameWorld {
  std::shared_ptr<engine::ads::TestAdNetwork> net = std::make_shared<engine::ads::TestAdNetwork>();
  AdNetworkScope scope{net};
  TestWorld w;
  content::GameScene g = content::build_game_scene(w.scene);

  /// Starts the game and waits for the start-up fade to clear the screen.
  void start() { w.run_seconds(1.2f); }
  /// Whether an object tagged `tag` lies below `root`, active or not.
  static bool has_tag(const engine::GameObject& root, const std::string& tag) {
    // A match found earlier is kept by the `found ||`, so a later object with another tag cannot
    // clear it. The callback returns false from the first match on, since nothing after it can
    // change the answer.
    bool found = false;
    root.visit_hierarchy(true, [&](const engine::GameObject& go) {
      found = found || go.tag() == tag;
      return !found;
    });
    return found;
  }
  void tap(const std::string& path) {
    // A fatal assertion returns only from this helper, so after a missing path the test body still
    // goes on to its next line.
    ASSERT_NE(w.scene.find(path), nullptr) << path;
    w.scene.service<engine::EventSystem>().tap(path);
    // The frame lets the scene act on the tap before the caller checks its effect.
    w.run_frames(1);
  }
};

// GoogleTest constructs a new fixture object for each test, so every test here gets its own world
// and freshly built scene.
class GameSceneTest : public ::testing::Test, public GameWorld {};

TEST_F(GameSceneTest, TheNamesTheBehavioursLookForResolve) {
  start();
  // Tags and layers on the courses, loaded one by one as the match loads them.
  const std::set<std::string> course_tags = {"Finish_Trigger", "Obstacle_Trigger",
                                             "CheckPoint_Zone", "Bot_Zone", "Camera_Trigger"};
  // Fatal, because the checks further down index the first course.
  ASSERT_EQ(g.courses.size(), 6u);
  ASSERT_EQ(g.levels_root->child_count(), 6);
  std::set<std::string> seen;
  for (const content::BuiltCourse& c : g.courses) {
    // The finish position and the elements are read only after build() has run on that course; the
    // later loops over coins and pennants rely on this loop having built all six.
    c.builder->build();
    EXPECT_TRUE(c.builder->Finish_Position) << c.root->name();
    EXPECT_NE(c.root->transform().find("Finish_Line/Finish_Point"), nullptr);
    for (const auto& e : c.builder->get_elements())
      EXPECT_NE(e->transform().find_child("Head_Point"), nullptr) << e->game_object().name();
    // Eleven tags are looked for, and those present go into `seen`. The five in course_tags must
    // be on each course; the other six, such as Slime or Pusher, need only turn up on one of them.
    // As `seen` is a set, a tag found on several courses counts once, and the total checked at the
    // end is 11. A tag added to this list changes that total too.
    for (const char* tag :
         {"Finish_Trigger", "Obstacle_Trigger", "CheckPoint_Zone", "Boost_Pad", "Slime",
          "Boost_Disc", "Bumper", "Pusher", "Bot_Zone", "Bot_Bump", "Camera_Trigger"})
      if (has_tag(*c.root, tag)) seen.insert(tag);
    for (const std::string& tag : course_tags)
      EXPECT_TRUE(has_tag(*c.root, tag)) << c.root->name() << " has no " << tag;
  }
  // The props' clips and states: coins idle and get picked up, pennants sway out of step, and
  // the tutorial points at its turn and its jump.
  int coins = 0;
  for (const content::BuiltCourse& c : g.courses)
    for (auto* coin : c.root->get_components_in_children<game::CoinController>(true)) {
      ++coins;
      ASSERT_TRUE(coin->anim) << c.root->name();
      EXPECT_TRUE(coin->anim->get_clip("Coin_idle"));
      EXPECT_TRUE(coin->anim->get_clip("Coin_picked_up"));
    }
  // Without this the coin loop would pass on courses that hold no coins at all.
  EXPECT_GT(coins, 0);
  for (const content::BuiltCourse& c : g.courses) {
    const auto pennants = c.root->get_components_in_children<game::AnimationStartingTime>(true);
    // Checked per course, so a single course that lost its pennants fails even when the others
    // have theirs.
    ASSERT_FALSE(pennants.empty()) << c.root->name();
    for (auto* p : pennants)
      EXPECT_TRUE(p->game_object().get_component<engine::Animator>()->has_state("playanim"));
  }
  EXPECT_EQ(g.courses[0].root->get_components_in_children<game::ActiveNearPlayer>(true).size(), 2u);
  // Across the six courses every kind of prop and hazard volume appears.
  EXPECT_EQ(seen.size(), 11u);

  // The player's character: tag, animation parameters' states, skins.
  EXPECT_EQ(g.player->game_object().tag(), "Player");
  auto* animator = g.player->game_object().get_component<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  // State numbers run from 1 to 11 inclusive, and animation_state_name() turns each into the name
  // the animator must know. A new state number needs this bound raised to be covered.
  for (int state = 1; state <= 11; ++state)
    EXPECT_TRUE(animator->has_state(content::animation_state_name(state))) << state;
  std::set<int> indices;
  for (auto* skin : g.player->game_object().get_components_in_children<game::Skin>(true)) {
    indices.insert(skin->index);
    EXPECT_TRUE(skin->sprite) << skin->index;
    // The first twelve skins are priced from tier 0 and the rest from tier 1: index 11 takes
    // kTierPrices[0], index 12 takes kTierPrices[1].
    EXPECT_EQ(skin->price, game::CustomizationController::kTierPrices[skin->index < 12 ? 0 : 1]);
  }
  // The set drops duplicates, so two skins sharing an index would leave 23 entries and fail here.
  EXPECT_EQ(indices.size(), 24u);
  auto* ragdoll = g.player->game_object().get_component<game::Ragdoll>();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(ragdoll->rigidbodies.size(), 4u) << "hands and feet";
  EXPECT_TRUE(g.player->jump_sound && g.player->jump_sound->clip);
  EXPECT_TRUE(g.player->fx_jump);
  EXPECT_NE(engine::layers().name_to_layer("Ground"), -1);

  // Clips the screens play by name.
  for (const char* path : {"GlobalCanvas/OptionsPanel", "GlobalCanvas/MessageBox",
                           "GlobalCanvas/Loading", "GlobalCanvas/Customization/SkinUnlocked"}) {
    // Transform::find() is called on each root with a path relative to it, so the leading canvas
    // name is cut off: "GlobalCanvas/Customization/SkinUnlocked" is looked up as
    // "Customization/SkinUnlocked". The panel stays null if no root has such a child.
    engine::GameObject* panel = nullptr;
    for (engine::Transform* r : w.scene.roots())
      if (engine::Transform* t =
              r->find(std::string(path).substr(std::string("GlobalCanvas/").size())))
        panel = &t->game_object();
    ASSERT_NE(panel, nullptr) << path;
    auto* clips = panel->get_component<engine::ClipPlayer>();
    ASSERT_NE(clips, nullptr) << path;
    EXPECT_TRUE(clips->get_clip("Fadeout_canvas_fast")) << path;
  }
  auto* counter_clips = g.coins->game_object().get_component<engine::ClipPlayer>();
  EXPECT_TRUE(counter_clips->get_clip("Coins_Idle"));
  EXPECT_TRUE(counter_clips->get_clip("Coins_Down"));
}

TEST_F(GameSceneTest, StartUpMenuTutorialAndBackByTaps) {
  start();
  EXPECT_EQ(g.session->get_state(), Screen::MAINMENU);
  EXPECT_EQ(g.match->gameState(), GameState::INACTIVE);

  tap("GlobalCanvas/MainMenu/Play");
  EXPECT_EQ(g.match->gameState(), GameState::MATCHMAKING);
  // Nothing in this test marks the tutorial as done, so the first Play leads into it rather than
  // into the knockout.
  EXPECT_TRUE(g.match->is_tutorial());
  EXPECT_TRUE(g.courses[0].root->active_self()) << "the tutorial is course 0";
  const engine::Color sky = g.courses[0].root->get_component<content::CourseAmbience>()->sky;
  EXPECT_EQ(g.camera->background_color, sky) << "the race camera shows the course's sky";
  EXPECT_TRUE(g.matchmaking->game_object().active_in_hierarchy());
  // Stops half a second before matchmaking ends, while its screen is still up and the racer count
  // can be read. The 0.6 s run after the check then carries the match just past the end, into the
  // countdown.
  w.run_seconds(game::GameplayController::kMatchmakingTime - 0.5f);
  EXPECT_EQ(w.scene.find("GlobalCanvas/GameplayUI/Matchmaking/Count")
                ->get_component<engine::Text>()
                ->text,
            "1/1")
      << "the tutorial's one racer has joined";
  w.run_seconds(0.6f);
  EXPECT_EQ(g.match->gameState(), GameState::COUNTDOWN);
  w.run_seconds(game::GameplayController::kCountdownTime + 0.1f);
  EXPECT_EQ(g.match->gameState(), GameState::GO);
  EXPECT_EQ(g.player->player_state, game::PlayerState::GO);
  // The player stands on the tutorial's spawn point, on its floor.
  w.run_seconds(1);
  EXPECT_EQ(g.player->player_state, game::PlayerState::GO) << "standing still kills nobody";

  // Leaving counts as a loss. The state changes at once, but the result screen comes up only after
  // kLostScreenDelay, so the wait must outlast that delay before Close can be tapped.
  tap("GlobalCanvas/GameplayUI/Go/Leave");
  EXPECT_EQ(g.match->gameState(), GameState::LOST);
  w.run_seconds(game::GameplayController::kLostScreenDelay + 0.5f);
  ASSERT_TRUE(g.result->game_object().active_in_hierarchy());
  tap("GlobalCanvas/GameplayUI/Result/Close");
  // Going back to the menu takes time as well; both the session and the match must end where they
  // stood before Play.
  w.run_seconds(2.5f);
  EXPECT_EQ(g.session->get_state(), Screen::MAINMENU);
  EXPECT_EQ(g.match->gameState(), GameState::INACTIVE);
}

TEST_F(GameSceneTest, MenuButtonsReachTheirScreens) {
  start();
  tap("GlobalCanvas/MainMenu/Customize");
  EXPECT_EQ(g.session->get_state(), Screen::CUSTOMMENU);
  EXPECT_TRUE(w.scene.find("GlobalCanvas/Customization/CustomizationPanel"));
  // Read before the ad is requested. The test never plays that ad to its end, so going back must
  // leave the count as it was: asking for an ad pays nothing by itself.
  const int coins = game::DataManager::instance().user_data.coins_count;
  tap("GlobalCanvas/Customization/CustomizationPanel/FreeCoins");
  ASSERT_NE(net->latest(), nullptr) << "the free-coins button asks for an ad";
  tap("GlobalCanvas/Customization/CustomizationPanel/Back");
  EXPECT_EQ(g.session->get_state(), Screen::MAINMENU);
  EXPECT_EQ(game::DataManager::instance().user_data.coins_count, coins);

  tap("GlobalCanvas/MainMenu/Options");
  w.run_seconds(0.5f);
  EXPECT_TRUE(g.options->game_object().active_self());
  // Comparing with the value read beforehand tests the toggle whichever way the setting starts.
  const bool sound_on = game::DataManager::instance().user_data.sound_on;
  tap("GlobalCanvas/OptionsPanel/Card/Sound");
  EXPECT_NE(game::DataManager::instance().user_data.sound_on, sound_on);
  tap("GlobalCanvas/OptionsPanel/Card/Close");
  // Closing is not immediate: the panel gets 0.6 s before it is expected to be inactive.
  w.run_seconds(0.6f);
  EXPECT_FALSE(g.options->game_object().active_self());
}

TEST_F(GameSceneTest, EveryButtonIsWiredToAnOperation) {
  // Before the scene wakes, a button's listeners are only the wiring content gave it (the click
  // sounds join on start).
  std::vector<engine::Button*> buttons;
  // Buttons are collected from every root, so one added to any screen is covered without being
  // named here.
  for (engine::Transform* r : w.scene.roots())
    for (engine::Button* b : r->game_object().get_components_in_children<engine::Button>(true))
      buttons.push_back(b);
  // A lower bound of 39, so new buttons do not break it, while a collection that came back nearly
  // empty cannot pass the loop below unnoticed.
  EXPECT_GE(buttons.size(), 24u + 15u) << "the 24 skin tiles and the screens' buttons";
  for (engine::Button* b : buttons)
    EXPECT_GE(b->on_click.listener_count(), 1) << b->transform().path() << " does nothing";
  EXPECT_FALSE(w.logged("Cannot wire"));
  // The jump button acts through its press relay as well as being a button, so that event is
  // checked separately. Exactly one listener means a press is handled once.
  EXPECT_EQ(
      g.jump_button->game_object().get_component<content::PressRelay>()->on_press.listener_count(),
      1);
}

TEST_F(GameSceneTest, TheJumpButtonJumpsOnThePress) {
  start();
  tap("GlobalCanvas/MainMenu/Play");
  w.run_seconds(game::GameplayController::kMatchmakingTime +
                game::GameplayController::kCountdownTime + 0.3f);
  ASSERT_EQ(g.player->player_state, game::PlayerState::GO);
  // Taken while the character stands still after the countdown; both the rise and the landing are
  // measured against it.
  const float ground = g.player->transform().position().y;
  auto& events = w.scene.service<engine::EventSystem>();
  const auto centre = events.screen_center("GlobalCanvas/GameplayUI/Controls/Jump");
  ASSERT_TRUE(centre);
  // Press and release are sent separately, which tap() does not offer, so the height can be read
  // before the finger lifts. If the jump waited for the release, the first height check would
  // fail.
  w.scene.service<engine::Input>().press(*centre);
  w.run_seconds(0.5f);  // the crouch, then the take-off, with the finger still down
  EXPECT_GT(g.player->transform().position().y, ground + 0.5f) << "the press alone jumps";
  w.scene.service<engine::Input>().release(*centre);
  w.run_seconds(1.5f);
  EXPECT_NEAR(g.player->transform().position().y, ground, 0.1f) << "and the character lands";
}

TEST_F(GameSceneTest, BuyingASkinShowsTheRevealAndContinuesToTheList) {
  // Set directly in the profile so the purchase can be afforded. 1000 falling to 750 means the
  // tier-0 skin costs 250.
  game::DataManager::instance().user_data.coins_count = 1000;
  start();
  tap("GlobalCanvas/MainMenu/Customize");
  tap("GlobalCanvas/Customization/CustomizationPanel/Buy");
  EXPECT_EQ(game::DataManager::instance().user_data.coins_count, 750) << "a tier-0 skin";
  // The coins are taken at once, but the reveal appears only after kRevealDelay, hence the wait
  // before its Continue button is tapped.
  w.run_seconds(game::CustomizationController::kRevealDelay + 0.5f);
  ASSERT_TRUE(g.reveal->game_object().active_self());
  tap("GlobalCanvas/Customization/SkinUnlocked/Continue");
  w.run_seconds(0.6f);
  EXPECT_FALSE(g.reveal->game_object().active_self());
  // Closing the reveal returns to the skin list, not to the main menu.
  EXPECT_EQ(g.session->get_state(), Screen::CUSTOMMENU);
  EXPECT_TRUE(w.scene.find("GlobalCanvas/Customization/CustomizationPanel"));
}

// A plain TEST, because the fixture would already have built a good scene on its world.
TEST(GameSceneCourses, ABadCourseFileStopsTheBuild) {
  TestWorld w;
  // Caught by hand rather than with a throw assertion, since the lines carried by the exception
  // are checked as well. FAIL() covers a build that returns normally.
  try {
    content::build_game_scene(w.scene, {{"/nonexistent/course.json"}});
    FAIL() << "no error";
  } catch (const content::CourseLoadError& e) {
    // Fatal, so that the next line does not index an empty list.
    ASSERT_EQ(e.lines().size(), 1u);
    EXPECT_EQ(e.lines()[0], "/nonexistent/course.json: cannot be read");
  }
  // The error must come before any object is created, so a caller that catches it still has an
  // empty scene.
  EXPECT_TRUE(w.scene.roots().empty()) << "nothing is built from a bad set of courses";
}

}  // namespace

TEST(GameSceneProfileNotice, AMendedOrSetAsideProfileIsToldOnScreen) {
  const struct {
    const char* name;
    const char* stored;  // null: a first start
    const char* told;    // part of the message; null: no message
  } cases[] = {
      {"first start", nullptr, nullptr},
      {"the final brace lost",
       R"({"tuto_done":true,"name":"Ada","coins_count":900,"crowns_count":2,"current_level":0,)"
       R"("current_skin":1,"skin_unlocked":[true,true,true,true,false,false,false,false,false,)"
       R"(false,false,false,false,false,false,false,false,false,false,false,false,false,false,)"
       R"(false],"sound_on":true,"vibration_on":false)",
       "mended"},
      {"not a record", "garbage", "new profile"},
  };
  // Each case gets a world, store and scene of its own, so a message box left by one cannot affect
  // the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto net = std::make_shared<engine::ads::TestAdNetwork>();
    AdNetworkScope scope{net};
    TestWorld w;
    // Written before the scene is built and run, so start-up finds the record. On a first start
    // the key is left unset, which is different from storing an empty text.
    if (c.stored) w.store.set(game::DataManager::kUserDataKey, c.stored);
    content::GameScene g = content::build_game_scene(w.scene);
    w.run_seconds(1.2f);
    engine::GameObject* box = &g.message_box->game_object();
    // The box must be up exactly when a message is expected, so a needless notice on a first start
    // fails too.
    EXPECT_EQ(box->active_self(), c.told != nullptr);
    if (!c.told) continue;
    const std::string text = g.message_box->messageText->text;
    EXPECT_NE(text.find(c.told), std::string::npos) << text;
    // Walks the message line by line. When no newline is left, find() returns npos and min() turns
    // it into the text's length. For "ab\ncd" the spans are 0 to 2 and 3 to 5; then `from` becomes
    // 6 and the loop ends.
    for (std::size_t from = 0, to; from < text.size(); from = to + 1) {
      to = std::min(text.find('\n', from), text.size());
      EXPECT_LE(to - from, game::SessionManager::kNoticeColumns) << "lines fit the box";
    }
    if (std::string(c.name) == "the final brace lost") {
      // Only this case has stored values to recover: the 900 coins must survive the repair, not
      // just the message appear.
      EXPECT_EQ(game::DataManager::instance().user_data.coins_count, 900);
    }
    w.scene.service<engine::EventSystem>().tap("GlobalCanvas/MessageBox/Ok");
    w.run_seconds(0.6f);
    EXPECT_FALSE(box->active_self()) << "OK dismisses it";
    EXPECT_EQ(g.session->get_state(), Screen::MAINMENU);
  }
}
