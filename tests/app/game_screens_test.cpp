// The drawn game end to end: round-rush plays a script to a screen in a real OpenGL context (SDL's
// offscreen driver) and writes a screenshot; the same script played headless in this process
// gives the scene the image is checked against — where the buttons, labels, characters and
// course are, and what colours they have — so a screen whose layout moves keeps its test.
// The main menu with the 3D preview, the skin screen, a round-0 race and a result screen; the race
// also under Xvfb and with an OpenGL ES context, pixel for pixel.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/frame_loop.h"
#include "app/game_scene.h"
#include "app/input_script.h"
#include "app/script_player.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/cameras.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/layers.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/storage.h"
#include "engine/ui/draw_item.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/ui_system.h"
#include "game/bots/bots_manager.h"
#include "game/bots/control_pad_driver.h"
#include "game/character/character_visual.h"
#include "game/character/player_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/profile/data_manager.h"
#include "pixels.h"
#include "run_command.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// A directory of this test program's own, removed when it ends.
const TempDir& test_dir() {
  static const TempDir dir("round_rush_screens_");
  return dir;
}
std::string temp_dir() {
  return test_dir().path().string();
}

/// Runs round-rush with `args` after `prefix` (environment, a wrapper), both streams in `output`.
RunResult round_rush(const std::string& prefix, const std::string& args) {
  return run_command(prefix + " '" ROUND_RUSH_EXE "' " + args, test_dir(), true);
}

/// A saved profile whose player has finished the tutorial (the autopilot plays it), so a match
/// starts at round 0. Made once; each run gets a copy, since runs write to their profile.
const std::string& veteran_profile() {
  static const std::string dir = [] {
    const std::string d = temp_dir() + "/veteran";
    fs::create_directories(d);
    const RunResult r = round_rush("", "--headless --data-dir '" + d + "' --autopilot --matches 1");
    EXPECT_EQ(r.status, 0) << r.output;
    return d;
  }();
  return dir;
}

std::string copy_profile(const std::string& name) {
  const std::string d = temp_dir() + "/" + name;
  fs::remove_all(d);
  fs::copy(veteran_profile(), d, fs::copy_options::recursive);
  fs::remove(d + "/profile.db.lock");
  return d;
}

/// One screen: how a script gets there.
struct ScreenCase {
  const char* name;
  const char* script;
  bool veteran;  // with a profile past the tutorial
};

const ScreenCase kMainMenu{"main_menu", "wait 2\n", false};
const ScreenCase kSkins{"skins", "wait 1.5\ntap GlobalCanvas/MainMenu/Customize\nwait 1.5\n",
                        false};
const ScreenCase kRace{"race",
                       "wait 1.5\n"
                       "tap GlobalCanvas/MainMenu/Play\n"
                       "wait-for GlobalCanvas/GameplayUI/Go/Leave\n"
                       "stick 0.3 1 1.5\n"
                       "wait 1.5\n",
                       true};
const ScreenCase kResult{"result",
                         "wait 1.5\n"
                         "tap GlobalCanvas/MainMenu/Play\n"
                         "wait-for GlobalCanvas/GameplayUI/Go/Leave\n"
                         "wait 1\n"
                         "tap GlobalCanvas/GameplayUI/Go/Leave\n"
                         "wait-for GlobalCanvas/GameplayUI/Result\n"
                         "wait 1.5\n",
                         true};

std::string script_file(const ScreenCase& c) {
  const std::string path = temp_dir() + "/" + c.name + ".script";
  std::ofstream(path) << c.script;
  return path;
}

/// round-rush's screenshot of `c`, under `prefix` (environment, wrapper) with `extra` flags.
SpriteRef screenshot(const ScreenCase& c, const std::string& prefix = "SDL_VIDEODRIVER=offscreen",
                     const std::string& extra = "", const std::string& tag = "offscreen") {
  const std::string file = temp_dir() + "/" + c.name + "_" + tag + ".png";
  const std::string profile =
      c.veteran ? "--data-dir '" + copy_profile(std::string(c.name) + "_" + tag) + "'"
                : "--no-save";
  const RunResult r = round_rush(
      prefix, profile + " --script '" + script_file(c) + "' --screenshot '" + file + "' --width " +
                  std::to_string(kWidth) + " --height " + std::to_string(kHeight) + " " + extra);
  EXPECT_EQ(r.status, 0) << r.output;
  return SpriteFactory::load(file);
}

/// The same script played headless in this process: the scene the screenshot shows.
struct HeadlessScreen {
  std::unique_ptr<KeyValueStore> store;
  std::optional<ScopedStorage> scope;
  Scene scene;
  std::optional<app::GameHandles> game;

  explicit HeadlessScreen(const ScreenCase& c) {
    store = c.veteran ? open_store({copy_profile(std::string(c.name) + "_headless")})
                      : std::unique_ptr<KeyValueStore>(std::make_unique<MemoryStore>());
    scope.emplace(*store);
    game::DataManager::reset();
    game::DataManager::instance();
    engine::random().set_seed(1);
    scene.service<Screen>().set_size(kWidth, kHeight);
    game = app::build_game(scene);
    game::ControlPadDriver pad(scene.service<Input>(), game->stick, game->jump_button);
    app::ScriptPlayer player(app::parse_input_script(c.script, c.name), pad);
    app::HeadlessBackend backend;
    app::FrameLoop loop(scene, backend);
    loop.add(player);
    EXPECT_EQ(loop.run({}), app::RunEnd::WORK_DONE) << c.name;
    scene.service<UISystem>().build_draw_list();
  }
  ~HeadlessScreen() { game::DataManager::reset(); }

  /// What the UI draws for the object at `path` (its last item).
  const DrawItem& item(const std::string& path) {
    GameObject* go = scene.find(path);
    EXPECT_NE(go, nullptr) << path;
    const DrawItem* found = nullptr;
    for (const DrawItem& d : scene.service<UISystem>().draw_list())
      if (go && d.object.get() == go) found = &d;
    if (!found) {
      ADD_FAILURE() << "nothing drawn for " << path;
      static const DrawItem none;
      return none;
    }
    return *found;
  }
  /// The text item whose text is `text`.
  const DrawItem& text(const std::string& text) {
    for (const DrawItem& d : scene.service<UISystem>().draw_list())
      if (d.kind == DrawItem::Kind::TEXT && d.text == text) return d;
    ADD_FAILURE() << "no label reads " << text;
    static const DrawItem none;
    return none;
  }
  /// Screen pixels of a world point, through the camera that is drawn.
  Vec2 on_screen(Vec3 world) {
    Camera* cam = scene.service<Cameras>().drawn_last();
    EXPECT_NE(cam, nullptr);
    const Vec3 p = cam ? cam->world_to_screen_point(world) : Vec3(0);
    EXPECT_GT(p.z, 0) << "behind the camera";
    EXPECT_TRUE(p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight) << to_string(p);
    return {p.x, p.y};
  }
};

/// Whether a lit surface of colour `c` can look like `pixel`: light scales a colour, so the two
/// point the same way in colour space.
bool same_hue(Rgb pixel, Color c) {
  const Vec3 a{static_cast<float>(pixel.r), static_cast<float>(pixel.g),
               static_cast<float>(pixel.b)};
  const Vec3 b{c.r, c.g, c.b};
  if (length(a) < 1 || length(b) <= 0) return false;
  return dot(normalized(a), normalized(b)) > 0.96f;
}

/// Share of the pixels of a screen rectangle that pass `test`.
template <typename Test>
float share(const Sprite& img, Rect r, Test&& test) {
  int hits = 0, all = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y_max()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x_max()); ++x, ++all)
      hits += test(at(img, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) ? 1 : 0;
  return all ? static_cast<float>(hits) / static_cast<float>(all) : 0;
}

/// A button's face: a point inside its left end, clear of its label.
void expect_button_face(const Sprite& img, const DrawItem& button, const std::string& what) {
  const Vec2 p{button.rect.x + button.rect.width * 0.08f, button.rect.center().y};
  EXPECT_TRUE(near(at(img, p), bytes(button.color), 3))
      << what << ": " << str(at(img, p)) << " vs " << str(bytes(button.color));
}

/// A label's glyphs: some of its pixels in its colour, far from all.
void expect_glyphs(const Sprite& img, const DrawItem& label, const std::string& what) {
  const Rgb ink = bytes(label.color);
  const float s = share(img, label.rect, [&](Rgb c) { return near(c, ink, 24); });
  EXPECT_GT(s, 0.01f) << what;
  EXPECT_LT(s, 0.6f) << what;
}

const Sprite& shot_of(const ScreenCase& c) {
  static std::map<std::string, SpriteRef> shots;
  SpriteRef& s = shots[c.name];
  if (!s) s = screenshot(c);
  if (!s) {
    static const Sprite empty;
    return empty;
  }
  return *s;
}

/// The body shape of the character skin on show under `root`.
GameObject* shown_body(GameObject& root) {
  for (auto* v : root.get_components_in_children<game::CharacterVisual>())
    if (v->body_root()) return &v->body_root()->find("Body_Shape")->game_object();
  return nullptr;
}

}  // namespace

TEST(GameScreens, TheMainMenuOverItsCharacterPreview) {
  const Sprite& img = shot_of(kMainMenu);
  ASSERT_EQ(img.width, kWidth);
  ASSERT_EQ(img.height, kHeight);
  HeadlessScreen h(kMainMenu);
  expect_button_face(img, h.item("GlobalCanvas/MainMenu/Play"), "play button");
  expect_button_face(img, h.item("GlobalCanvas/MainMenu/Customize"), "skins button");
  expect_glyphs(img, h.item("GlobalCanvas/MainMenu/Title"), "title");

  // The preview character stands in its skin's colour where its camera sees it.
  GameObject* preview = h.scene.find("UI3D/PreviewCharacter");
  ASSERT_NE(preview, nullptr);
  GameObject* body = shown_body(*preview);
  ASSERT_NE(body, nullptr) << "no skin on show in the preview";
  const Color skin = body->get_component<MeshRenderer>()->material.color;
  const Rgb belly = at(img, h.on_screen(body->transform().position() + Vec3{0, -0.3f, 0}));
  EXPECT_TRUE(same_hue(belly, skin)) << str(belly) << " is not the skin's colour";
  // Around it, the preview camera's backdrop.
  const Camera* cam = h.scene.service<Cameras>().drawn_last();
  const Vec2 beside = h.on_screen(body->transform().position() + Vec3{1.4f, 1.2f, 0});
  EXPECT_TRUE(near(at(img, beside), bytes(cam->background_color), 2)) << str(at(img, beside));
}

TEST(GameScreens, TheSkinScreenShowsItsTiles) {
  const Sprite& img = shot_of(kSkins);
  ASSERT_EQ(img.width, kWidth);
  HeadlessScreen h(kSkins);
  expect_button_face(img, h.item("GlobalCanvas/Customization/CustomizationPanel/Back"), "back");
  // Each tile shows its own picture: the tile sprite's middle pixel (times the tint) where the
  // tile's middle is.
  int tiles = 0;
  for (const DrawItem& d : h.scene.service<UISystem>().draw_list()) {
    if (d.kind != DrawItem::Kind::IMAGE || !d.sprite || d.sprite->name.rfind("skin_tile", 0) != 0)
      continue;
    // The list's other page lies beyond its mask.
    const Vec2 c = d.rect.center();
    if ((d.clipped && !d.clip_rect.contains(c)) || !Rect{0, 0, kWidth, kHeight}.contains(c))
      continue;
    const Sprite& s = *d.sprite;
    const std::uint8_t* mid =
        &s.pixels()[(static_cast<std::size_t>(s.height / 2) * s.width + s.width / 2) * 4];
    // Locked tiles are shaded by their image's tint.
    auto tinted = [](std::uint8_t v, float k) { return static_cast<int>(std::lround(v * k)); };
    const Rgb want{tinted(mid[0], d.color.r), tinted(mid[1], d.color.g), tinted(mid[2], d.color.b)};
    EXPECT_TRUE(near(at(img, d.rect.center()), want, 12))
        << s.name << ": " << str(at(img, d.rect.center())) << " vs " << str(want);
    ++tiles;
  }
  EXPECT_GE(tiles, 12) << "a page of tiles";
}

TEST(GameScreens, ARoundZeroRace) {
  const Sprite& img = shot_of(kRace);
  ASSERT_EQ(img.width, kWidth);
  HeadlessScreen h(kRace);
  ASSERT_EQ(h.game->match->gameState(), game::GameState::GO);
  EXPECT_EQ(h.game->match->get_current_round(), 0);
  EXPECT_EQ(h.game->match->bots_manager->get_player_bots().size(), 15u) << "16 racers";

  // The player's character in its skin.
  GameObject* body = shown_body(h.game->match->player_controller->game_object());
  ASSERT_NE(body, nullptr);
  const Color skin = body->get_component<MeshRenderer>()->material.color;
  const Rgb seen = at(img, h.on_screen(body->transform().position()));
  EXPECT_TRUE(same_hue(seen, skin)) << str(seen);

  // The track ahead in its theme colour.
  const Vec3 ahead = h.game->match->player_controller->transform().position() + Vec3{0, 2, 4};
  const auto hit =
      h.scene.service<PhysicsWorld>().raycast(ahead, {0, -1, 0}, 10, layers().get_mask({"Ground"}));
  ASSERT_TRUE(hit) << "no track ahead";
  const auto* floor = hit->collider->game_object().get_component<MeshRenderer>();
  ASSERT_NE(floor, nullptr);
  const Rgb track = at(img, h.on_screen(hit->point));
  EXPECT_TRUE(same_hue(track, floor->material.color)) << str(track);

  // The controls and the race's panel over it.
  const DrawItem& jump = h.item("GlobalCanvas/GameplayUI/Controls/Jump");
  const Rgb face = at(img, {jump.rect.center().x, jump.rect.y + jump.rect.height * 0.15f});
  EXPECT_TRUE(same_hue(face, jump.color)) << str(face);
  expect_button_face(img, h.item("GlobalCanvas/GameplayUI/Go/Leave"), "leave button");
}

TEST(GameScreens, TheResultScreenAfterLeaving) {
  const Sprite& img = shot_of(kResult);
  ASSERT_EQ(img.width, kWidth);
  HeadlessScreen h(kResult);
  ASSERT_EQ(h.game->match->gameState(), game::GameState::LOST);
  expect_button_face(img, h.item("GlobalCanvas/GameplayUI/Result/Close"), "its OK button");
  expect_glyphs(img, h.text("DISQUALIFIED!"), "its title");
}

TEST(GameScreens, XvfbAndOpenGlEsDrawTheRaceAsOffscreenDoes) {
  const Sprite& offscreen = shot_of(kRace);
  const SpriteRef es = screenshot(kRace, "SDL_VIDEODRIVER=offscreen", "--gles", "gles");
  ASSERT_TRUE(es);
  expect_same_image(*es, offscreen);
  if (!has_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (tools/setup.sh installs it)";
  const SpriteRef x11 = screenshot(
      kRace, "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1024x24'", "", "x11");
  ASSERT_TRUE(x11);
  expect_same_image(*x11, offscreen);
}

TEST(WindowInput, TheAutopilotWinsTheTutorialThroughTheWindowsEventQueue) {
  // Every tap and finger of the autopilot goes into SDL's queue as a touch and comes back through
  // the window's event handling, as a player's would.
  const std::string data = temp_dir() + "/window_input";
  fs::create_directories(data);
  const std::string report = temp_dir() + "/window_input.json";
  const RunResult r = round_rush("SDL_VIDEODRIVER=offscreen",
                                 "--data-dir '" + data + "' --autopilot --matches 1 --fast " +
                                     "--window-input --report '" + report + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream in(report);
  const nlohmann::json j = nlohmann::json::parse(in);
  ASSERT_EQ(j["matches"].size(), 1u);
  EXPECT_TRUE(j["matches"][0]["tutorial"].get<bool>());
  EXPECT_EQ(j["matches"][0]["outcome"], "won");
  EXPECT_EQ(j["profile_after"]["coins_count"].get<int>(),
            j["profile_before"]["coins_count"].get<int>() + game::RoundTable{}.tutorial_coins);
  EXPECT_EQ(j["profile_after"]["crowns_count"].get<int>(),
            j["profile_before"]["crowns_count"].get<int>() + 1);
  EXPECT_TRUE(j["profile_after"]["tuto_done"].get<bool>());
}
