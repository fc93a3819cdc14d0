#include "content/game_scene.h"

#include <memory>
#include <string>

#include "content/character_content.h"
#include "content/course_catalog.h"
#include "content/course_file.h"
#include "content/press_relay.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/sound_synth.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "game/ads/ad_manager.h"
#include "game/bots/bots_manager.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/player_skin_controller.h"
#include "game/character/virtual_stick.h"
#include "game/customization/customization_controller.h"
#include "game/customization/skin_item_ui.h"
#include "game/customization/skin_unlocked_controller.h"
#include "game/customization/touch_list.h"
#include "game/customization/touch_list_dots.h"
#include "game/customization/ui_3d_panel.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/level_failed_ui.h"
#include "game/flow/level_panel_ui.h"
#include "game/flow/main_menu_controller.h"
#include "game/flow/matchmaking_controller.h"
#include "game/flow/session_manager.h"
#include "game/profile/coin_animation.h"
#include "game/profile/coins_controller.h"
#include "game/ui/audio_controller.h"
#include "game/ui/button_sound.h"
#include "game/ui/camera_ui_3d.h"
#include "game/ui/fade_screen.h"
#include "game/ui/global_canvas.h"
#include "game/ui/loading_screen.h"
#include "game/ui/options_ui.h"
#include "game/ui/panel_fade.h"
#include "game/ui/play_sound.h"
#include "game/ui/resize_canvas_to_safe_size.h"
#include "game/ui/toggle_ui.h"
#include "game/ui/ui_message_box.h"

namespace content {

CourseLoadError::CourseLoadError(std::vector<std::string> lines)
    : std::runtime_error([&] {
        std::string all;
        for (const std::string& l : lines) all += (all.empty() ? "" : "\n") + l;
        return all;
      }()),
      lines_(std::move(lines)) {}

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

// The palette of the menus.
constexpr Color kInk{0.12f, 0.1f, 0.22f, 1};
constexpr Color kPaper{1, 1, 1, 1};
constexpr Color kSun{1, 0.78f, 0.16f, 1};
constexpr Color kMint{0.3f, 0.85f, 0.62f, 1};
constexpr Color kCoral{0.96f, 0.42f, 0.38f, 1};
constexpr Color kSky{0.4f, 0.66f, 0.98f, 1};
constexpr Color kShade{0.06f, 0.05f, 0.14f, 0.72f};
constexpr Color kSkyBack{0.55f, 0.78f, 0.98f, 1};

// Builds the UI: every element is placed by anchors in the 1080 x 1920 reference frame.
class UiBuilder {
 public:
  explicit UiBuilder(Scene& s) : s_(s) {
    click_ = engine::synthesize_sound("click");
    round_ = engine::SpriteFactory::rounded_rect(96, 96, 40);
    disc_ = engine::SpriteFactory::circle(96);
  }

  // A rectangle of `size` whose pivot sits at `anchor` of the parent, moved by `offset`.
  RectTransform& rect(const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset = {0, 0}) {
    RectTransform& rt = RectTransform::create(s_, name, &parent);
    rt.set_anchors(anchor, anchor);
    rt.set_pivot(anchor);
    rt.set_size_delta(size);
    rt.set_anchored_position(offset);
    return rt;
  }
  RectTransform& full(const std::string& name, engine::Transform& parent) {
    RectTransform& rt = RectTransform::create(s_, name, &parent);
    rt.stretch_to_parent();
    return rt;
  }
  engine::Image& image(RectTransform& rt, Color color, const engine::SpriteRef& sprite = nullptr,
                       bool raycast = false) {
    auto& img = rt.game_object().add_component<engine::Image>();
    img.color = color;
    img.sprite = sprite;
    if (sprite) img.type = engine::Image::Type::SLICED;
    img.raycast_target = raycast;
    return img;
  }
  engine::Text& text(RectTransform& rt, const std::string& value, int size, Color color = kPaper,
                     engine::TextAlignment align = engine::TextAlignment::MIDDLE_CENTER) {
    auto& t = rt.game_object().add_component<engine::Text>();
    t.text = value;
    t.font_size = size;
    t.color = color;
    t.alignment = align;
    t.raycast_target = false;
    return t;
  }
  engine::Text& label(const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset, const std::string& value, int font_size, Color color = kPaper) {
    return text(rect(name, parent, anchor, size, offset), value, font_size, color);
  }
  // A rounded button with a label and the click sound.
  engine::Button& button(const std::string& name, engine::Transform& parent, Vec2 anchor, Vec2 size,
                         Vec2 offset, const std::string& caption, Color color, Color ink = kInk) {
    RectTransform& rt = rect(name, parent, anchor, size, offset);
    engine::Image& img = image(rt, color, round_, true);
    auto& b = rt.game_object().add_component<engine::Button>();
    b.target_graphic = img;
    rt.game_object().add_component<game::ButtonSound>().clip = click_;
    if (!caption.empty()) text(full("Label", rt), caption, size.y > 150 ? 72 : 52, ink);
    return b;
  }
  // A full-screen panel, optionally shaded.
  GameObject& panel(const std::string& name, engine::Transform& parent, bool shaded = false,
                    Color shade = kShade) {
    RectTransform& rt = full(name, parent);
    if (shaded) image(rt, shade, nullptr, true);
    return rt.game_object();
  }

  // The same, under a UI element.
  RectTransform& rect(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset = {0, 0}) {
    return rect(name, parent.game_object().transform(), anchor, size, offset);
  }
  RectTransform& full(const std::string& name, RectTransform& parent) {
    return full(name, parent.game_object().transform());
  }
  engine::Text& label(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 size,
                      Vec2 offset, const std::string& value, int font_size, Color color = kPaper) {
    return label(name, parent.game_object().transform(), anchor, size, offset, value, font_size,
                 color);
  }
  engine::Button& button(const std::string& name, RectTransform& parent, Vec2 anchor, Vec2 size,
                         Vec2 offset, const std::string& caption, Color color, Color ink = kInk) {
    return button(name, parent.game_object().transform(), anchor, size, offset, caption, color,
                  ink);
  }

  const engine::SpriteRef& disc() const { return disc_; }
  const engine::SpriteRef& round() const { return round_; }

 private:
  Scene& s_;
  engine::AudioClipRef click_;
  engine::SpriteRef round_;
  engine::SpriteRef disc_;
};

GameObject& world_object(Scene& s, const std::string& name, engine::Transform* parent, Vec3 pos) {
  GameObject& go = s.create_object(name, parent);
  go.transform().set_local_position(pos);
  return go;
}

game::PlaySound& sound(Scene& s, engine::Transform& parent, const char* name, const char* clip,
                       bool fx_2 = false) {
  auto& ps = s.create_object(name, &parent).add_component<game::PlaySound>();
  ps.clip = engine::synthesize_sound(clip);
  ps.fx_2 = fx_2;
  return ps;
}

std::vector<CourseSettings> read_courses(const GameSceneOptions& options) {
  const auto files = options.course_files.empty() ? shipped_course_files() : options.course_files;
  std::vector<std::string> errors;
  std::vector<CourseSettings> out;
  for (const auto& f : files) {
    CourseReadResult r = CourseFile::read(f);
    errors.insert(errors.end(), r.errors.begin(), r.errors.end());
    if (r.course) out.push_back(std::move(*r.course));
  }
  if (!errors.empty()) throw CourseLoadError(std::move(errors));
  return out;
}

// The countdown display: "2", then "1", over the 2 s the match waits before the start.
void countdown_display(UiBuilder& ui, GameObject& panel) {
  ui.label("Count", panel.transform(), {0.5f, 0.5f}, {600, 400}, {0, 100}, "2", 300, kSun);
  ui.label("Hint", panel.transform(), {0.5f, 0.5f}, {900, 120}, {0, -160}, "Get set!", 80);
  auto clip = engine::make_clip("Countdown", game::GameplayController::kCountdownTime);
  engine::ClipCurve digit = engine::ClipCurve::setter(
      "Text.text",
      [](GameObject& g, float v) {
        if (auto* t = g.get_component<engine::Text>())
          t->text = v > 1.5f ? "2" : v > 0.5f ? "1" : "GO!";
      },
      {{0, 2}, {1, 1}, {1.9f, 0}}, "Count");
  digit.interpolation = engine::CurveInterpolation::CONSTANT;
  clip->add_curve(std::move(digit));
  clip->add_curve(
      engine::ClipCurve::uniform_scale({{0, 1.4f}, {0.25f, 1}, {1, 1.4f}, {1.25f, 1}}, "Count"));
  auto& player = panel.add_component<engine::ClipPlayer>();
  player.add_clip(clip);
  player.clip = clip;
  player.play_automatically = true;
}

// The matchmaking screen's display of players joining: a counter and a grid of seats that fill
// over the screen's 5 s, up to the round's racers.
void players_joining_display(UiBuilder& ui, GameObject& screen) {
  ui.label("Title", screen.transform(), {0.5f, 1}, {1000, 160}, {0, -260}, "Finding players", 90,
           kSun);
  ui.label("Count", screen.transform(), {0.5f, 0.5f}, {800, 140}, {0, 380}, "1/16", 110);
  RectTransform& seats = ui.rect("Seats", screen.transform(), {0.5f, 0.5f}, {880, 460}, {0, -40});
  for (int i = 0; i < 16; ++i) {
    RectTransform& seat =
        ui.rect("Seat_" + std::to_string(i), seats, {0, 1}, {180, 100},
                {static_cast<float>(i % 4) * 230 + 10, -static_cast<float>(i / 4) * 115});
    ui.image(seat, kMint, ui.round());
    seat.game_object().set_active(false);
  }
  auto clip =
      engine::make_clip("Players_joining", game::GameplayController::kMatchmakingTime - 0.5f,
                        engine::WrapMode::CLAMP_FOREVER);
  clip->add_curve(engine::ClipCurve::setter(
      "Players.joined",
      [](GameObject& g, float v) {
        int total = 1;
        if (auto* match = game::GameplayController::instance.get(); match && match->bots_manager)
          total += match->bots_manager->bot_count;
        const int joined =
            std::max(1, std::min(total, static_cast<int>(v * static_cast<float>(total) + 0.999f)));
        if (engine::Transform* count = g.transform().find_child("Count"))
          count->game_object().get_component<engine::Text>()->text =
              std::to_string(joined) + "/" + std::to_string(total);
        if (engine::Transform* seats = g.transform().find_child("Seats"))
          for (int i = 0; i < seats->child_count(); ++i)
            seats->child(i).game_object().set_active(i < joined);
      },
      {{0, 0}, {game::GameplayController::kMatchmakingTime - 1.0f, 1}}));
  auto& player = screen.add_component<engine::ClipPlayer>();
  player.add_clip(clip);
  player.clip = clip;
  player.play_automatically = true;
}

}  // namespace

GameScene build_game_scene(Scene& s, const GameSceneOptions& options) {
  const std::vector<CourseSettings> course_settings = read_courses(options);
  GameScene g;
  UiBuilder ui(s);

  // -- the world: light, cameras, the match and its courses
  GameObject& sun = s.create_object("Sun");
  sun.transform().set_rotation(engine::euler(50, -30, 0));
  sun.add_component<engine::Light>().intensity = 0.8f;
  s.service<engine::Renderer>().ambient_color = {0.45f, 0.47f, 0.55f, 1};

  GameObject& rig = s.create_object("CameraRig");
  g.camera_rig = &rig.add_component<game::CameraController>();
  // The rig's own volume meets the courses' camera volumes; a kinematic body makes it report.
  rig.add_component<engine::Rigidbody>().set_is_kinematic(true);
  auto& rig_volume = rig.add_component<engine::SphereCollider>();
  rig_volume.set_radius(0.5f);
  rig_volume.set_is_trigger(true);
  GameObject& cam = world_object(s, "Main_Camera", &rig.transform(), {0, 1.5f, -11});
  cam.set_tag("MainCamera");
  g.camera = &cam.add_component<engine::Camera>();
  g.camera->background_color = kSkyBack;
  g.camera->field_of_view = 55;
  g.camera_rig->tr_camera = cam.transform();
  g.camera_rig->camera_target_rot = engine::euler(25, 0, 0);
  rig.transform().set_rotation(engine::euler(25, 0, 0));

  GameObject& gameplay = s.create_object("Gameplay");
  g.match = &gameplay.add_component<game::GameplayController>();
  g.bots = &gameplay.add_component<game::BotsManager>();
  g.bots->player_prefab = character_template("Bot");
  GameObject& player_go =
      game::build_character(s, character_parts("Player"), &gameplay.transform());
  g.player = player_go.get_component<game::PlayerController>();
  GameObject& levels = s.create_object("Levels", &gameplay.transform());
  g.levels_root = &levels.transform();
  for (std::size_t i = 0; i < course_settings.size(); ++i)
    g.courses.push_back(CourseBuilder::build(
        s, course_settings[i], "Course_" + std::to_string(i) + "_" + course_settings[i].name,
        &levels.transform()));

  // The 3D preview of the main menu and the skin screen, away from the courses.
  // CameraUI3D holds its camera at world (0, h, 18), h from the screen's shape: the preview stands
  // 9 beyond it along +z (where the sun lights what faces the camera), in a part of the world the
  // courses (inactive in the menus) leave empty.
  GameObject& preview_go = world_object(s, "UI3D", nullptr, {0, 0, 27});
  g.preview = &preview_go.add_component<game::UI3DPanel>();
  GameObject& preview_cam =
      world_object(s, "PreviewCamera", &preview_go.transform(), {0, 3.8f, -9});
  preview_cam.transform().look_at({0, 1.2f, 27});
  auto& pc = preview_cam.add_component<engine::Camera>();
  pc.depth = 1;
  pc.field_of_view = 40;
  pc.background_color = {0.98f, 0.84f, 0.5f, 1};
  g.preview->camera_ui3d = preview_cam.add_component<game::CameraUI3D>();
  GameObject& preview_character =
      world_object(s, "PreviewCharacter", &preview_go.transform(), {0, 1, 0});
  // Faces the camera (bodies face +z), turned a little to show its side.
  preview_character.transform().set_rotation(engine::euler(0, 200, 0));
  g.preview->my_skin_controller = preview_character.add_component<game::PlayerSkinController>();
  add_skins(s, preview_character.transform(), true);
  GameObject& stage = world_object(s, "Stage", &preview_go.transform(), {0, -0.1f, 0});
  stage.transform().set_local_scale({0.5f, 1, 0.5f});
  auto& stage_mesh = stage.add_component<engine::MeshRenderer>();
  stage_mesh.mesh = engine::PrimitiveType::PLANE;
  stage_mesh.material.color = {1, 0.93f, 0.75f, 1};

  // The skin catalogue the customization screen reads: records only, nothing drawn.
  GameObject& catalogue = s.create_object("SkinCatalogue");
  auto& catalogue_skins = catalogue.add_component<game::PlayerSkinController>();
  add_skins(s, catalogue.transform(), false);

  // -- the canvas
  engine::Canvas& canvas = engine::Canvas::create(s, "GlobalCanvas");
  canvas.set_reference_resolution({1080, 1920});
  // The whole 1080 × 1920 layout stays on screen at any window shape: a taller phone or a
  // landscape window gets room around it instead of squeezing or clipping it.
  canvas.set_scale_mode(engine::Canvas::ScaleMode::EXPAND);
  g.global_canvas = &canvas.game_object().add_component<game::GlobalCanvas>();
  engine::Transform& root = canvas.transform();

  // Main menu.
  GameObject& menu = ui.panel("MainMenu", root);
  menu.add_component<game::ResizeCanvasToSafeSize>();
  g.main_menu = &menu.add_component<game::MainMenuController>();
  g.main_menu->ui3dpanel = *g.preview;
  ui.label("Title", menu.transform(), {0.5f, 1}, {1000, 220}, {0, -200}, "Round Rush", 140, kInk);
  ui.label("Tagline", menu.transform(), {0.5f, 1}, {1000, 100}, {0, -400}, "Last one standing wins",
           54, kInk);
  g.play_button =
      &ui.button("Play", menu.transform(), {0.5f, 0}, {620, 200}, {0, 200}, "PLAY", kSun);
  g.customization_button =
      &ui.button("Customize", menu.transform(), {0.5f, 0}, {360, 150}, {-200, 440}, "SKINS", kMint);
  g.options_button =
      &ui.button("Options", menu.transform(), {0.5f, 0}, {360, 150}, {200, 440}, "OPTIONS", kSky);

  // Customization screen.
  GameObject& shop_go = ui.panel("Customization", root);
  g.customization = &shop_go.add_component<game::CustomizationController>();
  GameObject& shop_panel = ui.panel("CustomizationPanel", shop_go.transform());
  shop_panel.add_component<game::ResizeCanvasToSafeSize>();
  ui.label("Title", shop_panel.transform(), {0.5f, 1}, {400, 140}, {0, -50}, "Skins", 100, kInk);
  RectTransform& list_rt =
      ui.rect("List", shop_panel.transform(), {0.5f, 0}, {1080, 860}, {0, 420});
  ui.image(list_rt, Color::clear(), nullptr, true);
  auto& list = list_rt.game_object().add_component<game::TouchList>();
  const char* tier_names[] = {"Classic", "Rare"};
  for (int p = 0; p < 2; ++p) {
    RectTransform& page = ui.rect("Page_" + std::to_string(p), list_rt, {0.5f, 0.5f}, {1000, 860});
    ui.image(page, {1, 1, 1, 0.35f}, ui.round());
    ui.label(
        "Tier", page, {0.5f, 1}, {900, 90}, {0, -10},
        std::string(tier_names[p]) + " - " +
            std::to_string(game::CustomizationController::kTierPrices[static_cast<std::size_t>(p)]),
        56, kInk);
    for (int k = 0; k < 12; ++k) {
      RectTransform& tile =
          ui.rect("Tile_" + std::to_string(p * 12 + k), page, {0, 1}, {210, 210},
                  {40 + static_cast<float>(k % 4) * 235, -110 - static_cast<float>(k / 4) * 240});
      ui.image(tile, {0.95f, 0.95f, 1, 1}, ui.round(), true);
      auto& tile_button = tile.game_object().add_component<engine::Button>();
      auto& item = tile.game_object().add_component<game::SkinItemUI>();
      RectTransform& picture = ui.rect("Picture", tile, {0.5f, 0.5f}, {180, 180});
      item.skin_image = ui.image(picture, kPaper);
      RectTransform& lock = ui.rect("Lock", tile, {1, 0}, {70, 70}, {-8, 8});
      item.lock_image = ui.image(lock, kInk, ui.disc());
      ui.label("Glyph", lock, {0.5f, 0.5f}, {70, 70}, {0, 0}, "?", 44, kPaper);
      RectTransform& check = ui.rect("Check", tile, {1, 1}, {70, 70}, {-8, -8});
      item.check_image = ui.image(check, kMint, ui.disc());
      item.check_image->set_enabled(false);
      tile_button.on_click.add_listener(item, "on_tap");
    }
  }
  RectTransform& dots_rt = ui.rect("Dots", shop_panel.transform(), {0.5f, 0}, {200, 40}, {0, 370});
  auto& dots = dots_rt.game_object().add_component<game::TouchListDots>();
  for (int p = 0; p < 2; ++p) {
    RectTransform& dot = ui.rect("Dot_" + std::to_string(p), dots_rt, {0, 0.5f}, {36, 36},
                                 {40 + static_cast<float>(p) * 84, 0});
    ui.image(dot, kPaper, ui.disc());
  }
  list.listDots = dots;
  engine::Button& buy =
      ui.button("Buy", shop_panel.transform(), {0.5f, 0}, {460, 170}, {-100, 170}, "", kSun);
  engine::Text& price = ui.text(ui.full("Price", buy.game_object().transform()), "250", 64, kInk);
  RectTransform& all_rt =
      ui.rect("AllUnlocked", shop_panel.transform(), {0.5f, 0}, {600, 170}, {-100, 170});
  ui.text(all_rt, "All unlocked!", 60, kInk);
  GameObject& all_unlocked = all_rt.game_object();
  all_unlocked.set_active(false);
  engine::Button& free_coins =
      ui.button("FreeCoins", shop_panel.transform(), {1, 0}, {260, 150}, {-40, 180}, "+100", kMint);
  engine::Button& back =
      ui.button("Back", shop_panel.transform(), {0, 1}, {220, 130}, {40, -60}, "BACK", kPaper);
  shop_panel.set_active(false);

  GameObject& reveal_go = ui.panel("SkinUnlocked", shop_go.transform(), true);
  engine::ClipPlayer& reveal_anim = game::add_panel_fade(reveal_go);
  g.reveal = &reveal_go.add_component<game::SkinUnlockedController>();
  g.reveal->animation = reveal_anim;
  g.reveal->ui3d_panel = *g.preview;
  ui.label("Title", reveal_go.transform(), {0.5f, 1}, {1000, 200}, {0, -220}, "New skin!", 130,
           kSun);
  engine::Button& reveal_back =
      ui.button("Continue", reveal_go.transform(), {0.5f, 0}, {520, 180}, {0, 200}, "NICE!", kSun);
  reveal_go.set_active(false);

  g.customization->skin_data = catalogue_skins;
  g.customization->ui3d_panel = *g.preview;
  g.customization->touch_list = list;
  g.customization->go_buy_button = buy.game_object();
  g.customization->go_all_unlocked = all_unlocked;
  g.customization->text_price = price;
  g.customization->customization_panel = shop_panel;
  g.customization->skin_unlocked_panel = reveal_go;
  g.customization->unlock_sound = sound(s, shop_go.transform(), "UnlockSound", "unlock");
  g.customization->buy_button = buy;

  // Gameplay UI.
  GameObject& gameplay_ui = ui.panel("GameplayUI", root);
  // The screens with controls along their top edge keep them clear of a notch.
  gameplay_ui.add_component<game::ResizeCanvasToSafeSize>();
  GameObject& ready = ui.panel("Ready", gameplay_ui.transform());
  ui.label("Hint", ready.transform(), {0.5f, 0.5f}, {1000, 140}, {0, 300}, "Reach the finish!", 80,
           kInk);
  g.ready_button =
      &ui.button("Play", ready.transform(), {0.5f, 0}, {620, 200}, {0, 260}, "READY", kSun);
  GameObject& countdown = ui.panel("Countdown", gameplay_ui.transform());
  countdown_display(ui, countdown);
  GameObject& go_panel = ui.panel("Go", gameplay_ui.transform());
  g.leave_button =
      &ui.button("Leave", go_panel.transform(), {0, 1}, {200, 120}, {40, -60}, "LEAVE", kCoral);

  GameObject& controls_go = ui.panel("Controls", gameplay_ui.transform());
  g.controls = &controls_go.add_component<game::PlayerInput>();
  RectTransform& stick_area = ui.rect("Stick", controls_go.transform(), {0, 0}, {620, 760}, {0, 0});
  ui.image(stick_area, Color::clear(), nullptr, true);
  g.stick = &stick_area.game_object().add_component<game::VirtualStick>();
  RectTransform& base = ui.rect("Base", stick_area, {0, 0}, {260, 260}, {150, 160});
  ui.image(base, {1, 1, 1, 0.35f}, ui.disc());
  RectTransform& tip = ui.rect("Tip", stick_area, {0, 0}, {120, 120}, {220, 230});
  ui.image(tip, {1, 1, 1, 0.85f}, ui.disc());
  g.stick->base_transform = base;
  g.stick->tip_transform = tip;
  g.stick->max_distance = 110;
  g.controls->virtual_stick = *g.stick;
  RectTransform& jump = ui.rect("Jump", controls_go.transform(), {1, 0}, {260, 260}, {-90, 200});
  ui.image(jump, {kSun.r, kSun.g, kSun.b, 0.9f}, ui.disc(), true);
  ui.text(ui.full("Label", jump), "JUMP", 54, kInk);
  auto& relay = jump.game_object().add_component<PressRelay>();
  engine::Ref<game::PlayerInput> controls_ref = *g.controls;
  relay.on_press.add_listener(*g.controls, [controls_ref] {
    if (controls_ref) controls_ref->on_fire_button(true);
  });
  g.jump_button = &jump;

  engine::Text& winners = ui.label("Winners", gameplay_ui.transform(), {0.5f, 1}, {420, 110},
                                   {0, -60}, "0/12", 72, kPaper);
  RectTransform& lives_rt =
      ui.rect("Lives", gameplay_ui.transform(), {1, 1}, {280, 90}, {-40, -70});
  std::vector<GameObject*> lives;
  for (int i = 0; i < 3; ++i) {
    RectTransform& life = ui.rect("Life_" + std::to_string(i), lives_rt, {0, 0.5f}, {80, 80},
                                  {static_cast<float>(i) * 95, 0});
    ui.image(life, kCoral, ui.disc());
    lives.push_back(&life.game_object());
  }

  GameObject& level_panel = ui.panel("LevelPanel", gameplay_ui.transform());
  g.round_panel = &level_panel.add_component<game::LevelPanelUI>();
  RectTransform& progress =
      ui.rect("Progress", level_panel.transform(), {0.5f, 1}, {760, 120}, {0, -420});
  for (int i = 0; i < 4; ++i) {
    RectTransform& marker = ui.rect("Round_" + std::to_string(i), progress, {0, 0.5f}, {100, 100},
                                    {static_cast<float>(i) * 220, 0});
    g.round_panel->img_rounds.emplace_back(ui.image(marker, kPaper, ui.disc()));
  }
  for (int i = 0; i < 3; ++i) {
    RectTransform& arrow = ui.rect("Arrow_" + std::to_string(i), progress, {0, 0.5f}, {90, 24},
                                   {115 + static_cast<float>(i) * 220, 0});
    g.round_panel->img_arrows.emplace_back(ui.image(arrow, kPaper, ui.round()));
  }
  g.round_panel->progress_object = progress.game_object();
  g.round_panel->sp_done = engine::SpriteFactory::circle(96, kSun, "round_done");
  g.round_panel->sp_undone = engine::SpriteFactory::circle(96, kPaper, "round_undone");
  g.round_panel->text_round = ui.label("RoundName", level_panel.transform(), {0.5f, 1}, {1000, 150},
                                       {0, -250}, "Round 1", 100, kInk);
  g.round_panel->color_inactive = {0.55f, 0.55f, 0.6f, 1};

  GameObject& matchmaking_go = ui.panel("Matchmaking", gameplay_ui.transform(), true);
  g.matchmaking = &matchmaking_go.add_component<game::MatchmakingController>();
  players_joining_display(ui, matchmaking_go);
  matchmaking_go.set_active(false);

  GameObject& result_go = ui.panel("Result", gameplay_ui.transform(), true);
  g.result = &result_go.add_component<game::LevelCompleteUI>();
  RectTransform& title_rt =
      ui.rect("TitleBox", result_go.transform(), {0.5f, 1}, {1000, 200}, {0, -260});
  g.result->text_title = ui.text(title_rt, "Qualified!", 120, kSun);
  RectTransform& round_rt =
      ui.rect("RoundBox", result_go.transform(), {0.5f, 1}, {1000, 120}, {0, -480});
  g.result->text_rank = ui.text(round_rt, "", 70);
  RectTransform& reward_rt =
      ui.rect("RewardBox", result_go.transform(), {0.5f, 0.5f}, {800, 300}, {0, 60});
  ui.image(reward_rt, {1, 1, 1, 0.15f}, ui.round());
  GameObject& title_box = title_rt.game_object();
  GameObject& round_box = round_rt.game_object();
  GameObject& reward_box = reward_rt.game_object();
  g.result->text_coins_collected =
      ui.label("Coins", reward_box.transform(), {0.5f, 1}, {700, 120}, {0, -20}, "0", 90, kSun);
  RectTransform& crown_rt =
      ui.rect("Crown", reward_box.transform(), {0.5f, 0}, {700, 120}, {0, 20});
  g.result->text_crowns_collected = ui.text(crown_rt, "0", 80);
  GameObject& crown_box = crown_rt.game_object();
  g.result->collect_button = ui.button("Collect", result_go.transform(), {0.5f, 0}, {620, 170},
                                       {0, 420}, "x3 COINS", kMint);
  g.result->close_button =
      ui.button("Close", result_go.transform(), {0.5f, 0}, {420, 150}, {0, 200}, "OK", kPaper);
  g.result->next_button =
      ui.button("Next", result_go.transform(), {0.5f, 0}, {620, 190}, {0, 260}, "NEXT ROUND", kSun);
  g.result->collect_button->on_click.add_listener(*g.result, "on_collect_ad");
  g.result->close_button->on_click.add_listener(*g.result, "on_close_button");
  g.result->next_button->on_click.add_listener(*g.result, "on_next_button");
  g.result->crown_object = crown_box;
  g.result->title_object = title_box;
  g.result->round_object = round_box;
  g.result->reward_object = reward_box;
  g.result->lost_sound = sound(s, result_go.transform(), "LostSound", "lose");
  g.result->win_sound = sound(s, result_go.transform(), "WinSound", "win");
  g.result->win_sound2 = sound(s, result_go.transform(), "WinSound2", "coins_gain", true);
  result_go.set_active(false);

  GameObject& failed_go = ui.panel("Failed", gameplay_ui.transform(), true);
  g.failed = &failed_go.add_component<game::LevelFailedUI>();
  ui.label("Title", failed_go.transform(), {0.5f, 0.5f}, {1000, 200}, {0, 200}, "Knocked out!", 120,
           kCoral);
  g.failed->loast_sound = sound(s, failed_go.transform(), "FailedSound", "lose", true);
  ui.button("Continue", failed_go.transform(), {0.5f, 0}, {560, 180}, {0, 300}, "CONTINUE", kSun)
      .on_click.add_listener(*g.failed, "on_continue");
  failed_go.set_active(false);

  g.match->player_input = *g.controls;
  g.match->camera_controller = *g.camera_rig;
  g.match->matchmaking_controller = *g.matchmaking;
  g.match->level_complete_controller = *g.result;
  g.match->level_panel_ui = *g.round_panel;
  g.match->levels_root = levels.transform();
  g.match->gameplay_ui = gameplay_ui;
  g.match->ready_panel = ready;
  g.match->count_down_panel = countdown;
  g.match->go_panel = go_panel;
  g.match->level_panel = level_panel;
  g.match->player_controller = *g.player;
  g.match->text_winners_count = winners;
  for (GameObject* icon : lives) g.match->go_lives.emplace_back(*icon);
  g.match->bots_manager = *g.bots;
  g.ready_button->on_click.add_listener(*g.match, "on_button_play");
  g.leave_button->on_click.add_listener(*g.match, "on_button_leave");

  // Options.
  GameObject& options_go = ui.panel("OptionsPanel", root, true);
  g.options = &options_go.add_component<game::OptionsUI>();
  g.options->animation = game::add_panel_fade(options_go);
  RectTransform& card = ui.rect("Card", options_go.transform(), {0.5f, 0.5f}, {860, 900});
  ui.image(card, kPaper, ui.round());
  ui.label("Title", card, {0.5f, 1}, {800, 140}, {0, -30}, "Options", 90, kInk);
  auto toggle = [&](const char* name, const char* caption, float y) -> game::ToggleUI& {
    engine::Button& b =
        ui.button(name, card, {0.5f, 1}, {700, 150}, {0, y}, "", {0.92f, 0.92f, 0.96f, 1});
    ui.label("Caption", b.game_object().transform(), {0, 0.5f}, {420, 120}, {30, 0}, caption, 56,
             kInk);
    auto& t = b.game_object().add_component<game::ToggleUI>();
    RectTransform& on = ui.rect("On", b.game_object().transform(), {1, 0.5f}, {180, 100}, {-20, 0});
    ui.image(on, kMint, ui.round());
    ui.text(ui.full("Label", on), "ON", 48, kInk);
    RectTransform& off =
        ui.rect("Off", b.game_object().transform(), {1, 0.5f}, {180, 100}, {-20, 0});
    ui.image(off, {0.7f, 0.7f, 0.75f, 1}, ui.round());
    ui.text(ui.full("Label", off), "OFF", 48, kInk);
    t.go_on = on.game_object();
    t.go_off = off.game_object();
    b.on_click.add_listener(t, "toggle");
    return t;
  };
  g.options->toggle_sound = toggle("Sound", "Sound", -220);
  g.options->toggle_vibration = toggle("Vibration", "Vibration", -400);
  ui.button("Reset", card, {0.5f, 0}, {520, 140}, {0, 220}, "RESET LEVEL", kCoral)
      .on_click.add_listener(*g.options, "on_reset_button");
  ui.button("Close", card, {0.5f, 0}, {400, 140}, {0, 50}, "CLOSE", kSun)
      .on_click.add_listener(*g.options, "hide");
  options_go.set_active(false);

  // The coin and crown counter.
  RectTransform& counter = ui.rect("Coins", root, {1, 1}, {380, 110}, {-30, -40});
  ui.image(counter, {0.1f, 0.08f, 0.2f, 0.6f}, ui.round());
  g.coins = &counter.game_object().add_component<game::CoinsController>();
  RectTransform& coin_icon = ui.rect("Coin_Icon", counter, {0, 0.5f}, {80, 80}, {16, 0});
  ui.image(coin_icon, kSun, ui.disc());
  g.coins->coins_count_text =
      ui.label("CoinsText", counter, {0, 0.5f}, {180, 100}, {100, 0}, "0", 60, kPaper);
  g.coins->crown_count_text =
      ui.label("CrownsText", counter, {1, 0.5f}, {90, 100}, {-10, 0}, "0", 50, kSun);
  RectTransform& burst = ui.rect("Burst", root, {0.5f, 0.5f}, {10, 10});
  g.coins->canvas_transform = burst.game_object().transform();
  for (int i = 0; i < 8; ++i) {
    RectTransform& coin =
        ui.rect("Coin_" + std::to_string(i), counter, {0, 0.5f}, {64, 64}, {24, 0});
    ui.image(coin, kSun, ui.disc());
    coin.game_object().add_component<game::CoinAnimation>();
    coin.game_object().set_active(false);
  }
  auto& coins_anim = counter.game_object().add_component<engine::ClipPlayer>();
  auto idle = engine::make_clip("Coins_Idle", 1, engine::WrapMode::LOOP);
  auto down = engine::make_clip("Coins_Down", 0.5f);
  down->add_curve(
      engine::ClipCurve::uniform_scale({{0, 1}, {0.25f, 0.8f}, {0.5f, 1}}, "CoinsText"));
  coins_anim.add_clip(idle);
  coins_anim.add_clip(down);
  coins_anim.play_automatically = false;
  g.coins->anim = coins_anim;
  g.coins->coins_gain_sound =
      sound(s, counter.game_object().transform(), "GainSound", "coins_gain");
  g.coins->coins_buy_sound = sound(s, counter.game_object().transform(), "BuySound", "coins_buy");

  // Message box, loading overlay, screen cover and block screen, over everything.
  RectTransform& message = ui.rect("MessageBox", root, {0.5f, 0.5f}, {860, 420});
  ui.image(message, kPaper, ui.round(), true);
  g.message_box = &message.game_object().add_component<game::UIMessageBox>();
  g.message_box->anim = game::add_panel_fade(message.game_object());
  g.message_box->messageText = ui.text(ui.full("MessageText", message), "", 56, kInk);
  message.game_object().set_active(false);

  GameObject& loading_go = ui.panel("Loading", root, true, {0.08f, 0.06f, 0.18f, 0.9f});
  ui.label("Label", loading_go.transform(), {0.5f, 0.5f}, {800, 160}, {0, 0}, "Loading...", 80,
           kPaper);
  g.loading = &loading_go.add_component<game::LoadingScreen>();
  g.loading->anim = game::add_panel_fade(loading_go);
  loading_go.set_active(false);
  g.global_canvas->loading_screen = loading_go;

  RectTransform& fade_rt = ui.full("Fade", root);
  engine::Image& cover = ui.image(fade_rt, Color::black(), nullptr, true);
  GameObject& fade_go = fade_rt.game_object();
  g.fade = &fade_go.add_component<game::FadeScreen>();
  g.fade->background = cover;
  RectTransform& block_rt = ui.full("BlockScreen", root);
  ui.image(block_rt, Color::clear(), nullptr, true);
  GameObject& block = block_rt.game_object();
  block.set_active(false);
  g.global_canvas->blockScreen = block;

  // The session, sound and ads.
  GameObject& session_go = s.create_object("Session");
  g.session = &session_go.add_component<game::SessionManager>();
  g.session->gameplay_controller = *g.match;
  g.session->mainmenu_controller = *g.main_menu;
  g.session->customization_controller = *g.customization;
  g.play_button->on_click.add_listener(*g.session, "go_gameplay");
  g.customization_button->on_click.add_listener(*g.session, "go_customization_menu");
  g.options_button->on_click.add_listener(*g.options, "show");
  back.on_click.add_listener(*g.session, "go_main_menu");
  free_coins.on_click.add_listener(*g.customization, "on_free_coins_button");
  buy.on_click.add_listener(*g.customization, "on_buy_button");
  reveal_back.on_click.add_listener(*g.reveal, "hide");
  reveal_back.on_click.add_listener(*g.session, "go_customization_menu");

  GameObject& audio_go = s.create_object("Audio");
  g.audio = &audio_go.add_component<game::AudioController>();
  g.audio->coin_collected = engine::synthesize_sound("coin");
  for (const char* hit : {"hit_1", "hit_2", "hit_3"})
    g.audio->hits.push_back(engine::synthesize_sound(hit));
  g.ads = &s.create_object("Ads").add_component<game::AdManager>();
  return g;
}

}  // namespace content
