#pragma once
// A small headless match scene: the global canvas (1080 x 1920, one unit per pixel) with the main
// menu and its play and shop buttons, a bare customization screen, the gameplay UI (ready,
// countdown, in-race and round panels, the winners counter and three life icons, the matchmaking
// screen, the result and failed screens), the coin counter, the loading overlay and the screen
// cover; in the world the 3D menu preview, the follow camera rig, the match machine with its bot
// roster and the player's character, and six two-element courses under the course root (course i's
// finish 40 units ahead with its finish volume, an obstacle volume beside the line, spawn points
// side by side). The session, the sound controller and the ad service (over a test ad network)
// complete it; the profile is the real one on the world's store.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ad_network_scope.h"
#include "engine/ads/ad_network.h"
#include "engine/ads/test_ad_network.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/object_template.h"
#include "engine/storage/json.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "game/ads/ad_manager.h"
#include "game/bots/bots_manager.h"
#include "game/camera/camera_controller.h"
#include "game/character/character_template.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/player_skin_controller.h"
#include "game/character/skin.h"
#include "game/character/virtual_stick.h"
#include "game/customization/customization_controller.h"
#include "game/customization/ui_3d_panel.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_builder.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/level_element.h"
#include "game/flow/level_failed_ui.h"
#include "game/flow/level_panel_ui.h"
#include "game/flow/main_menu_controller.h"
#include "game/flow/matchmaking_controller.h"
#include "game/flow/session_manager.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/camera_ui_3d.h"
#include "game/ui/fade_screen.h"
#include "game/ui/global_canvas.h"
#include "game/ui/loading_screen.h"
#include "game/ui/panel_fade.h"
#include "game/ui/play_sound.h"
#include "test_world.h"
#include "ui_box.h"

/// The match scene. Tests set the profile (`set_profile`) before `load()`.
struct MatchWorld {
  static constexpr int kCourses = 6;
  static constexpr int kSpawnPoints = 16;
  static constexpr const char* kResult = "GlobalCanvas/GameplayUI/Result";
  /// Where each course has an obstacle volume, beside the racing line.
  static constexpr engine::Vec3 kObstacle{15, 1, 10};
  /// Where each course's finish volume is.
  static constexpr engine::Vec3 kFinish{0, 1, 38};

  // The network first, so it outlives the scene that may still reach it.
  std::shared_ptr<engine::ads::TestAdNetwork> net = std::make_shared<engine::ads::TestAdNetwork>();
  AdNetworkScope network_scope{net};

  TestWorld w;
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "GlobalCanvas");
  game::GlobalCanvas& global = canvas.game_object().add_component<game::GlobalCanvas>();

  // The scene's parts, filled by the constructor.
  game::SessionManager* session = nullptr;
  game::GameplayController* match = nullptr;
  game::BotsManager* bots = nullptr;
  game::PlayerController* player = nullptr;
  game::PlayerInput* controls = nullptr;
  game::CameraController* rig = nullptr;
  game::MainMenuController* menu = nullptr;
  game::CustomizationController* shop = nullptr;
  engine::GameObject* shop_panel = nullptr;
  game::UI3DPanel* preview = nullptr;
  game::CameraUI3D* preview_camera = nullptr;
  game::CoinsController* coins = nullptr;
  game::LoadingScreen* loading = nullptr;
  game::FadeScreen* fade = nullptr;
  game::AudioController* audio = nullptr;
  game::AdManager* ads = nullptr;
  game::MatchmakingController* matchmaking = nullptr;
  game::LevelPanelUI* level_panel_ui = nullptr;
  game::LevelCompleteUI* result = nullptr;
  game::LevelFailedUI* failed = nullptr;
  engine::GameObject* gameplay_ui = nullptr;
  engine::GameObject* ready_panel = nullptr;
  engine::GameObject* count_down_panel = nullptr;
  engine::GameObject* go_panel = nullptr;
  engine::GameObject* level_panel = nullptr;
  engine::Text* winners_text = nullptr;
  std::vector<engine::GameObject*> lives;
  std::vector<engine::GameObject*> courses;
  std::vector<game::LevelBuilder*> builders;
  engine::Text* result_title = nullptr;
  engine::Text* result_coins = nullptr;
  engine::Text* result_crowns = nullptr;
  engine::Text* result_rank = nullptr;
  engine::Button* collect = nullptr;
  engine::Button* close = nullptr;
  engine::Button* next = nullptr;
  engine::GameObject* crown_object = nullptr;
  engine::GameObject* title_object = nullptr;
  engine::GameObject* round_object = nullptr;
  engine::GameObject* reward_object = nullptr;
  engine::AudioClipRef lost_clip = silence("lost");
  engine::AudioClipRef win_clip = silence("win");
  engine::AudioClipRef win2_clip = silence("win2");
  engine::SpriteRef sp_done = engine::SpriteFactory::solid(4, 4, {0, 1, 0, 1}, "done");
  engine::SpriteRef sp_undone = engine::SpriteFactory::solid(4, 4, {1, 0, 0, 1}, "undone");
  std::vector<engine::Image*> markers;
  std::vector<engine::Image*> arrows;
  /// Every bot the roster has created, in creation order.
  std::vector<engine::GameObject*> spawned_bots;

  MatchWorld() { build(); }

  /// The stored profile as a test wants it before the scene loads (saved, and reloaded).
  static void set_profile(bool tuto_done, int coins_count = 250, int crowns_count = 0) {
    game::DataManager& data = game::DataManager::instance();
    data.user_data.tuto_done = tuto_done;
    data.user_data.coins_count = coins_count;
    data.user_data.crowns_count = crowns_count;
    data.save_data();
    data.load_data();
  }
  /// The profile record as stored (not the one in memory).
  game::DataManager::UserData stored() const {
    const std::string text = w.store.get(game::DataManager::kUserDataKey, "");
    const auto j = engine::parse_json(text);
    EXPECT_TRUE(j.has_value()) << "stored profile: " << text;
    game::DataManager::UserData u;
    if (!j) return u;
    u.tuto_done = j->value("tuto_done", false);
    u.coins_count = j->value("coins_count", -1);
    u.crowns_count = j->value("crowns_count", -1);
    return u;
  }

  /// Loads the scene (the first frame tick starts the session).
  void load() { w.run_frames(1); }
  /// A tap at the centre of the object at `path`, then one frame.
  void tap(const std::string& path) {
    EXPECT_TRUE(w.scene.service<engine::EventSystem>().tap(path)) << path;
    w.run_frames(1);
  }
  void tap_collect() { tap(std::string(kResult) + "/Collect"); }
  void tap_close() { tap(std::string(kResult) + "/Close"); }
  void tap_next() { tap(std::string(kResult) + "/Next"); }

  /// Opens a match from the main menu's play button, once the start-up fade has let go of the
  /// screen.
  void play() {
    while (w.scene.time().time() < fade->fadeTime + 0.2f) w.run_frames(1);
    tap("GlobalCanvas/MainMenu/Play");
  }
  /// Runs the matchmaking and the countdown of a round that has just started: the race is on.
  void run_to_go() {
    w.run_seconds(game::GameplayController::kMatchmakingTime + 0.05f);
    w.run_seconds(game::GameplayController::kCountdownTime + 0.05f);
  }
  /// From a match's first round, qualifies through `rounds` rounds (first across the line each
  /// time, then the next button) and runs the next round to its start.
  void qualify_through(int rounds) {
    for (int r = 0; r < rounds; ++r) {
      run_to_go();
      match->player_finished_level();
      tap_next();
    }
    run_to_go();
  }

  /// Starts a match, runs it to the race and opens the result screen over it in `form`.
  void open_result(int offered, game::LevelCompleteUI::UI_TYPE form) {
    if (screen() != game::SessionManager::SessionState::GAMEPLAY) play();
    run_to_go();
    result->show(offered, form);
    w.run_frames(1);
  }

  /// The match state.
  game::GameState state() const { return match->gameState(); }
  /// The session state.
  game::SessionManager::SessionState screen() const { return session->get_state(); }
  /// Which of the three life icons show.
  std::vector<bool> life_icons() const {
    std::vector<bool> out;
    for (auto* icon : lives) out.push_back(icon->active_self());
    return out;
  }
  /// Whether the result screen is open.
  bool result_open() const { return result->game_object().active_self(); }
  /// The newest ad the game has asked for.
  engine::ads::TestAdNetwork::Ad& ad() {
    auto latest = net->latest();
    EXPECT_NE(latest, nullptr);
    return *latest;
  }
  /// The clip last started on the sound controller's effect channel (2) or channel 3.
  engine::AudioClipRef last_fx() const {
    return audio->game_object().get_components<engine::AudioSource>()[1]->last_clip();
  }
  engine::AudioClipRef last_fx2() const {
    return audio->game_object().get_components<engine::AudioSource>()[2]->last_clip();
  }
  /// Puts a character's body at `p`, standing still; its contacts there come with the next step.
  static void teleport(game::PlayerController& pc, engine::Vec3 p) {
    pc.rigidbody->set_position(p);
    pc.rigidbody->set_velocity(engine::Vec3(0));
  }
  /// Bots of the current round that are still alive.
  int live_bots() const {
    int n = 0;
    for (const auto& b : bots->get_player_bots())
      if (b) ++n;
    return n;
  }
  /// Index of the loaded course (the one active under the course root), or -1.
  int active_course() const {
    int found = -1;
    for (int i = 0; i < kCourses; ++i)
      if (courses[static_cast<std::size_t>(i)]->active_self()) found = i;
    return found;
  }

 private:
  static engine::AudioClipRef silence(const char* name) {
    std::vector<std::int16_t> samples(800, 0);
    return engine::AudioClip::from_samples(name, 8000, 1, samples);
  }
  engine::RectTransform& box(const std::string& name, engine::Rect r, engine::GameObject* parent) {
    return ui_box(w.scene, name, r, parent ? parent->transform() : canvas.transform());
  }
  engine::RectTransform& full(const std::string& name, engine::GameObject* parent) {
    engine::RectTransform& rt = engine::RectTransform::create(
        w.scene, name, parent ? &parent->transform() : &canvas.transform());
    rt.stretch_to_parent();
    return rt;
  }
  engine::Button& button(const std::string& name, engine::Rect r, engine::GameObject* parent) {
    engine::GameObject& go = box(name, r, parent).game_object();
    go.add_component<engine::Image>();
    return go.add_component<engine::Button>();
  }
  engine::Text& label(const std::string& name, engine::GameObject* parent) {
    engine::Text& t =
        box(name, {0, 0, 400, 80}, parent).game_object().add_component<engine::Text>();
    t.raycast_target = false;
    return t;
  }
  engine::GameObject& panel(const std::string& name, engine::GameObject* parent) {
    return full(name, parent).game_object();
  }

  void trigger(engine::GameObject& parent, const std::string& name, const std::string& tag,
               engine::Vec3 at, engine::Vec3 size) {
    engine::GameObject& g = w.make(name, &parent, at);
    g.set_tag(tag);
    auto& box = g.add_component<engine::BoxCollider>();
    box.set_size(size);
    box.set_is_trigger(true);
  }

  /// The game's racing character, with one skin model per skin index.
  static game::CharacterParts character_parts(const std::string& name) {
    game::CharacterParts parts;
    parts.name = name;
    parts.decorate = [](engine::GameObject& root) {
      for (int i = 0; i < game::DataManager::kSkinCount; ++i) {
        engine::GameObject& model =
            root.scene().create_object("Skin_" + std::to_string(i), &root.transform());
        model.add_component<game::Skin>().index = i;
      }
    };
    return parts;
  }

  void build() {
    engine::GameObject& root = canvas.game_object();

    // The main menu with its play button, over the 3D preview.
    engine::GameObject& menu_go = panel("MainMenu", &root);
    menu = &menu_go.add_component<game::MainMenuController>();
    engine::GameObject& preview_go = w.make("UI3D");
    preview = &preview_go.add_component<game::UI3DPanel>();
    preview_camera = &w.make("PreviewCamera", &preview_go).add_component<game::CameraUI3D>();
    preview->camera_ui3d = *preview_camera;
    engine::GameObject& preview_character = w.make("PreviewCharacter", &preview_go);
    preview->my_skin_controller = preview_character.add_component<game::PlayerSkinController>();
    menu->ui3dpanel = *preview;

    // A bare customization screen behind the menu's shop button.
    engine::GameObject& shop_go = panel("Customization", &root);
    shop = &shop_go.add_component<game::CustomizationController>();
    shop_panel = &panel("CustomizationPanel", &shop_go);
    shop_panel->set_active(false);
    engine::GameObject& reveal = panel("SkinUnlocked", &shop_go);
    reveal.set_active(false);
    shop->skin_data = preview->my_skin_controller;
    shop->ui3d_panel = *preview;
    shop->customization_panel = *shop_panel;
    shop->skin_unlocked_panel = reveal;
    shop->buy_button = button("Buy", {390, 300, 300, 150}, shop_panel);
    button("Back", {40, 1750, 200, 120}, shop_panel);
    button("Shop", {40, 40, 200, 120}, &menu_go);

    // The match machine, its roster, the player's character and the courses.
    engine::GameObject& gameplay = w.make("Gameplay");
    match = &gameplay.add_component<game::GameplayController>();
    bots = &gameplay.add_component<game::BotsManager>();
    engine::GameObject& player_go =
        game::build_character(w.scene, character_parts("Player"), &gameplay.transform());
    player = player_go.get_component<game::PlayerController>();
    spawned_bots.reserve(64);
    game::CharacterParts bot_parts = character_parts("Bot");
    auto decorate = bot_parts.decorate;
    bot_parts.decorate = [this, decorate](engine::GameObject& bot) {
      decorate(bot);
      spawned_bots.push_back(&bot);
    };
    bots->player_prefab = game::make_character_template(bot_parts);
    engine::GameObject& levels = w.make("Levels", &gameplay);
    const int ground = engine::layers().name_to_layer("Ground");
    for (int c = 0; c < kCourses; ++c) {
      engine::GameObject& course = w.make("Course_" + std::to_string(c), &levels);
      auto& builder = course.add_component<game::LevelBuilder>();
      for (int e = 0; e < 2; ++e) {
        engine::GameObject& element = w.make("E" + std::to_string(e), &course, {3, 0, 3});
        element.add_component<game::LevelElement>();
        w.make("Head_Point", &element, {0, 0, 20});
        engine::GameObject& floor = w.make("Floor", &element, {0, -0.5f, 10});
        floor.set_layer(ground);
        floor.add_component<engine::BoxCollider>().set_size({40, 1, 20});
      }
      engine::GameObject& finish_line = w.make("Finish_Line", &course, {0, 0, 38});
      w.make("Finish_Point", &finish_line, {0, 0, 2});
      trigger(finish_line, "Finish_Volume", "Finish_Trigger", {0, 1, 0}, {40, 6, 2});
      trigger(course, "Obstacle", "Obstacle_Trigger", kObstacle, {2, 2, 2});
      for (int k = 0; k < kSpawnPoints; ++k)
        builder.spawn_points.emplace_back(
            w.make("Spawn_" + std::to_string(k), &course,
                   {static_cast<float>(k) * 1.5f - 11, 1, 2 + static_cast<float>(c)})
                .transform());
      courses.push_back(&course);
      builders.push_back(&builder);
    }

    // The follow camera rig.
    engine::GameObject& rig_go = w.make("CameraRig");
    rig = &rig_go.add_component<game::CameraController>();
    rig->tr_camera = w.make("Camera", &rig_go, {0, 5, -10}).transform();

    // The gameplay UI.
    gameplay_ui = &panel("GameplayUI", &root);
    ready_panel = &panel("Ready", gameplay_ui);
    count_down_panel = &panel("Countdown", gameplay_ui);
    go_panel = &panel("Go", gameplay_ui);
    button("Leave", {40, 1750, 200, 120}, go_panel)
        .on_click.add_listener(*match, "on_button_leave");
    engine::GameObject& controls_go = panel("Controls", gameplay_ui);
    controls = &controls_go.add_component<game::PlayerInput>();
    engine::GameObject& stick_go = box("Stick", {0, 0, 540, 800}, &controls_go).game_object();
    stick_go.add_component<engine::Image>();
    auto& stick = stick_go.add_component<game::VirtualStick>();
    stick.base_transform = box("Base", {0, 0, 200, 200}, &stick_go);
    stick.tip_transform = box("Tip", {0, 0, 80, 80}, &stick_go);
    controls->virtual_stick = stick;
    winners_text = &label("Winners", gameplay_ui);
    for (int i = 0; i < 3; ++i)
      lives.push_back(&box("Life_" + std::to_string(i), {0, 0, 60, 60}, gameplay_ui).game_object());

    level_panel = &panel("LevelPanel", gameplay_ui);
    level_panel_ui = &level_panel->add_component<game::LevelPanelUI>();
    engine::GameObject& progress = panel("Progress", level_panel);
    for (int i = 0; i < 4; ++i) {
      markers.push_back(&box("Round_" + std::to_string(i), {0, 0, 50, 50}, &progress)
                             .game_object()
                             .add_component<engine::Image>());
      level_panel_ui->img_rounds.emplace_back(*markers.back());
    }
    for (int i = 0; i < 3; ++i) {
      arrows.push_back(&box("Arrow_" + std::to_string(i), {0, 0, 50, 50}, &progress)
                            .game_object()
                            .add_component<engine::Image>());
      level_panel_ui->img_arrows.emplace_back(*arrows.back());
    }
    level_panel_ui->progress_object = progress;
    level_panel_ui->sp_done = sp_done;
    level_panel_ui->sp_undone = sp_undone;
    level_panel_ui->text_round = label("RoundName", level_panel);
    level_panel_ui->color_inactive = {0.3f, 0.3f, 0.3f, 1};

    engine::GameObject& matchmaking_go = panel("Matchmaking", gameplay_ui);
    matchmaking = &matchmaking_go.add_component<game::MatchmakingController>();
    matchmaking_go.set_active(false);

    // The result screen and its sounds.
    engine::GameObject& result_go = panel("Result", gameplay_ui);
    result = &result_go.add_component<game::LevelCompleteUI>();
    result_title = &label("Title", &result_go);
    result_coins = &label("Coins", &result_go);
    result_crowns = &label("Crowns", &result_go);
    result_rank = &label("Rank", &result_go);
    collect = &button("Collect", {140, 300, 300, 150}, &result_go);
    close = &button("Close", {640, 300, 300, 150}, &result_go);
    next = &button("Next", {390, 100, 300, 150}, &result_go);
    collect->on_click.add_listener(*result, "on_collect_ad");
    close->on_click.add_listener(*result, "on_close_button");
    next->on_click.add_listener(*result, "on_next_button");
    crown_object = &box("Crown", {0, 0, 10, 10}, &result_go).game_object();
    title_object = &box("TitleBox", {0, 0, 10, 10}, &result_go).game_object();
    round_object = &box("RoundBox", {0, 0, 10, 10}, &result_go).game_object();
    reward_object = &box("RewardBox", {0, 0, 10, 10}, &result_go).game_object();
    result->text_title = *result_title;
    result->text_coins_collected = *result_coins;
    result->text_crowns_collected = *result_crowns;
    result->text_rank = *result_rank;
    result->collect_button = *collect;
    result->close_button = *close;
    result->next_button = *next;
    result->crown_object = *crown_object;
    result->title_object = *title_object;
    result->round_object = *round_object;
    result->reward_object = *reward_object;
    auto sound = [this](const char* name, const engine::AudioClipRef& clip, bool fx2) {
      auto& s = w.make(name).add_component<game::PlaySound>();
      s.clip = clip;
      s.fx_2 = fx2;
      return engine::Ref<game::PlaySound>(s);
    };
    result->lost_sound = sound("LostSound", lost_clip, false);
    result->win_sound = sound("WinSound", win_clip, false);
    result->win_sound2 = sound("WinSound2", win2_clip, true);
    result_go.set_active(false);

    engine::GameObject& failed_go = panel("Failed", gameplay_ui);
    failed = &failed_go.add_component<game::LevelFailedUI>();
    failed->loast_sound = sound("FailedSound", lost_clip, true);
    button("Continue", {390, 300, 300, 150}, &failed_go)
        .on_click.add_listener(*failed, "on_continue");
    failed_go.set_active(false);

    match->player_input = *controls;
    match->camera_controller = *rig;
    match->matchmaking_controller = *matchmaking;
    match->level_complete_controller = *result;
    match->level_panel_ui = *level_panel_ui;
    match->levels_root = levels.transform();
    match->gameplay_ui = *gameplay_ui;
    match->ready_panel = *ready_panel;
    match->count_down_panel = *count_down_panel;
    match->go_panel = *go_panel;
    match->level_panel = *level_panel;
    match->player_controller = *player;
    match->text_winners_count = *winners_text;
    for (auto* icon : lives) match->go_lives.emplace_back(*icon);
    match->bots_manager = *bots;

    // The coin counter, the loading overlay and the screen cover over everything.
    engine::GameObject& counter = box("Coins", {700, 1800, 340, 100}, &root).game_object();
    coins = &counter.add_component<game::CoinsController>();
    coins->coins_count_text = label("CoinsText", &counter);
    engine::GameObject& overlay = panel("Loading", &root);
    overlay.add_component<engine::Image>();
    engine::ClipPlayer& loading_anim = game::add_panel_fade(overlay);
    loading = &overlay.add_component<game::LoadingScreen>();
    loading->anim = loading_anim;
    engine::GameObject& cover = panel("Fade", &root);
    engine::Image& cover_image = cover.add_component<engine::Image>();
    cover_image.color = engine::Color::black();
    fade = &cover.add_component<game::FadeScreen>();
    fade->background = cover_image;
    engine::GameObject& block = panel("BlockScreen", &root);
    block.add_component<engine::Image>();
    global.blockScreen = block;

    // The session, sound and ads.
    session = &w.make("Session").add_component<game::SessionManager>();
    session->gameplay_controller = *match;
    session->mainmenu_controller = *menu;
    session->customization_controller = *shop;
    menu_go.transform()
        .find("Shop")
        ->game_object()
        .get_component<engine::Button>()
        ->on_click.add_listener(*session, "go_customization_menu");
    shop_panel->transform()
        .find("Back")
        ->game_object()
        .get_component<engine::Button>()
        ->on_click.add_listener(*session, "go_main_menu");
    button("Play", {390, 900, 300, 150}, &menu_go).on_click.add_listener(*session, "go_gameplay");
    audio = &w.make("Audio").add_component<game::AudioController>();
    ads = &w.make("Ads").add_component<game::AdManager>();
  }
};

/// The match scene as a test fixture.
class MatchTest : public ::testing::Test, public MatchWorld {};
