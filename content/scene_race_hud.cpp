// The race's screens on the gameplay canvas: ready, countdown, the running race's bar, the touch
// controls, the round panel and matchmaking; the match is wired to them here.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/press_relay.h"
#include "content/scene_parts.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "engine/ui/sprite_factory.h"
#include "game/bots/bots_manager.h"
#include "game/camera/camera_controller.h"
#include "game/character/player_controller.h"
#include "game/character/player_input.h"
#include "game/character/virtual_stick.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/level_panel_ui.h"
#include "game/flow/matchmaking_controller.h"
#include "game/flow/race_standings.h"
#include "game/flow/results_table.h"
#include "game/flow/watch_controller.h"
#include "game/ui/player_marker.h"
#include "game/ui/resize_canvas_to_safe_size.h"
#include "game/ui/tutorial_prompts.h"

namespace content::scene_parts {

using namespace scene_kit;

namespace {

// The countdown display: "2", then "1", over the 2 s the match waits before the start.
void countdown_display(UiBuilder& ui, GameObject& panel) {
  // High on the screen: the player's character and its marker stand in the middle.
  ui.label("Count", panel.transform(), {0.5f, 0.5f}, {600, 400}, {0, 520}, "2", 300, kSun);
  ui.label("Hint", panel.transform(), {0.5f, 0.5f}, {900, 120}, {0, 280}, "Get set!", 80);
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
  // Below the round panel's name and markers, which stay up over this screen.
  ui.label("Title", screen.transform(), {0.5f, 1}, {1000, 140}, {0, -570}, "Finding players", 90,
           kSun);
  ui.label("Count", screen.transform(), {0.5f, 1}, {800, 140}, {0, -720}, "1/16", 110);
  RectTransform& seats = ui.rect("Seats", screen.transform(), {0.5f, 0.5f}, {880, 460}, {0, -200});
  for (int i = 0; i < 16; ++i) {
    RectTransform& seat =
        ui.rect("Seat_" + std::to_string(i), seats, {0, 1}, {180, 100},
                {static_cast<float>(i % 4) * 230 + 5, -static_cast<float>(i / 4) * 115});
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
          for (int i = 0; i < seats->child_count(); ++i) {
            seats->child(i).game_object().set_active(i < joined);
            // Rows of four, a short last row centred under the full ones (the tutorial's one
            // seat, the final's five), so that the seats read as the round's racers.
            const int row = i / 4;
            const int in_row = std::min(4, total - row * 4);
            auto* seat = seats->child(i).game_object().get_component<RectTransform>();
            if (seat && in_row > 0)
              seat->set_anchored_position(
                  {(static_cast<float>(i % 4) - static_cast<float>(in_row - 1) * 0.5f) * 230 + 350,
                   -static_cast<float>(row) * 115});
          }
      },
      {{0, 0}, {game::GameplayController::kMatchmakingTime - 1.0f, 1}}));
  auto& player = screen.add_component<engine::ClipPlayer>();
  player.add_clip(clip);
  player.clip = clip;
  player.play_automatically = true;
}

// The touch controls: the stick in the lower left, the jump button in the lower right.
void race_controls(UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
  GameObject& controls_go = ui.panel("Controls", gameplay_ui.transform());
  g.controls = &controls_go.add_component<game::PlayerInput>();
  RectTransform& stick_area = ui.rect("Stick", controls_go.transform(), {0, 0}, {620, 760}, {0, 0});
  ui.image(stick_area, Color::clear(), nullptr, true);
  g.stick = &stick_area.game_object().add_component<game::VirtualStick>();
  // The ring is a dark shade, so that it and the white knob read over the pale track as well as
  // over the sky; a white ring vanished on the cream floors.
  RectTransform& base = ui.rect("Base", stick_area, {0, 0}, {260, 260}, {150, 160});
  ui.image(base, {0.1f, 0.08f, 0.2f, 0.3f}, ui.disc());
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
}

// The race's top bar: the qualified count in the middle and the lives on the right.
engine::Text& race_top_bar(UiBuilder& ui, GameObject& gameplay_ui,
                           std::vector<GameObject*>& lives) {
  // A dark pill under the count keeps its white digits readable over a pale sky or track.
  // 240 wide: "12/12" fits with room, and the coin counter the result screens show top left
  // (380 wide, 20 from the edge) stays 20 short of it on the narrowest (1080-wide) canvas.
  ui.image(ui.rect("WinnersBack", gameplay_ui.transform(), {0.5f, 1}, {240, 100}, {0, -65}),
           {0.1f, 0.08f, 0.2f, 0.6f}, ui.round());
  engine::Text& winners = ui.label("Winners", gameplay_ui.transform(), {0.5f, 1}, {420, 110},
                                   {0, -60}, "0/12", 72, kPaper);
  RectTransform& lives_rt =
      ui.rect("Lives", gameplay_ui.transform(), {1, 1}, {280, 90}, {-40, -70});
  for (int i = 0; i < 3; ++i) {
    RectTransform& life = ui.rect("Life_" + std::to_string(i), lives_rt, {0, 0.5f}, {80, 80},
                                  {static_cast<float>(i) * 95, 0});
    ui.image(life, kCoral, ui.disc());
    lives.push_back(&life.game_object());
  }
  return winners;
}

// The round panel between rounds: the round's name and the four rounds' progress markers.
GameObject& round_panel(UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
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
                                       {0, -250}, "Round 1", 100, kPaper);
  g.round_panel->color_inactive = {0.55f, 0.55f, 0.6f, 1};
  return level_panel;
}

// Watching after the player is out: WATCH beside the result screen's own buttons, and the bar
// that names the racer followed, with previous / next and the way back to the result; the
// race's counter of finishes goes on counting while the round is watched.
void watching_view(UiBuilder& ui, GameObject& gameplay_ui, GameScene& g, engine::Text& counter) {
  g.watch = &gameplay_ui.add_component<game::WatchController>();
  g.watch->match = *g.match;
  g.watch->standings = *g.standings;
  g.watch->result = *g.result;
  g.watch->table = *g.results_table;
  g.watch->camera = *g.camera_rig;
  g.watch->counter = counter;
  // WATCH stands right of OK, the two centred together (OK moves aside while WATCH is offered).
  engine::Button& watch = ui.button("Watch", g.result->game_object().transform(), {0.5f, 0},
                                    {260, 150}, {230, 200}, "WATCH", kSky);
  if (engine::Transform* close = g.result->game_object().transform().find_child("Close")) {
    g.watch->close_button = *close->game_object().get_component<RectTransform>();
    g.watch->close_alone_x = g.watch->close_button->anchored_position().x;
    g.watch->close_beside_watch_x = g.watch->close_alone_x - 150;
  }
  watch.on_click.add_listener(*g.watch, &game::WatchController::watch);
  watch.game_object().set_active(false);
  g.watch->watch_button = watch.game_object();

  GameObject& bar = ui.panel("Watching", gameplay_ui.transform());
  RectTransform& strip = ui.rect("Bar", bar.transform(), {0.5f, 0}, {1000, 170}, {0, 60});
  ui.image(strip, kShade, ui.round(), true);
  g.watch->bar_text = ui.label("Who", strip, {0.5f, 0.5f}, {640, 150}, {0, 0}, "", 54, kPaper);
  ui.button("Ahead", strip, {0, 0.5f}, {150, 130}, {20, 0}, "<", kPaper)
      .on_click.add_listener(*g.watch, &game::WatchController::previous);
  ui.button("Behind", strip, {1, 0.5f}, {150, 130}, {-20, 0}, ">", kPaper)
      .on_click.add_listener(*g.watch, &game::WatchController::next);
  ui.button("Results", bar.transform(), {0.5f, 0}, {360, 120}, {0, 260}, "RESULTS", kSun)
      .on_click.add_listener(*g.watch, &game::WatchController::stop);
  bar.set_active(false);
  g.watch->bar = bar;
}

// The marker over the player's character: the name (before the start), "YOU" and an arrow down
// to the head. First on the race's canvas, so the bar, the controls and the screens draw over it.
void player_marker(UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
  GameObject& holder = ui.panel("PlayerMarker", gameplay_ui.transform());
  auto& marker = holder.add_component<game::PlayerMarker>();
  if (g.camera) marker.camera = *g.camera;
  marker.match = *g.match;
  marker.player = *g.player;
  RectTransform& m = ui.rect("Marker", holder.transform(), {0.5f, 0.5f}, {240, 200});
  m.set_pivot({0.5f, 0});
  // A triangle pointing down, its tip on the marker's pivot.
  constexpr int kW = 64, kH = 48;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kW * kH * 4), 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float half = static_cast<float>(kH - y) / kH * (kW / 2.0f);  // rows top to bottom
      const float d = half - std::abs(static_cast<float>(x) + 0.5f - kW / 2.0f);
      const auto a = static_cast<std::uint8_t>(std::clamp(d, 0.0f, 1.0f) * 255);
      std::uint8_t* p = &px[static_cast<std::size_t>((y * kW + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = a;
    }
  RectTransform& arrow = ui.rect("Arrow", m, {0.5f, 0}, {64, 48}, {0, 0});
  arrow.set_pivot({0.5f, 0});
  ui.image(arrow, kSun).sprite = engine::SpriteFactory::from_pixels("marker_arrow", kW, kH, px);
  RectTransform& you = ui.rect("You", m, {0.5f, 0}, {170, 78}, {0, 54});
  ui.image(you, kInk, ui.round());
  ui.text(ui.full("Label", you), "YOU", 54, kSun);
  // The name on a plate of its own width, readable over any floor or sky.
  RectTransform& plate = ui.rect("Name", m, {0.5f, 0}, {300, 70}, {0, 140});
  ui.image(plate, kShade, ui.round());
  engine::Text& name = ui.text(ui.full("Label", plate), "", 46, kPaper);
  marker.marker = m;
  marker.name_object = plate.game_object();
  marker.name_text = name;
  m.game_object().set_active(false);
}

// The tutorial's control prompts, in the race's top bar.
void tutorial_prompts(UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
  GameObject& holder = ui.panel("TutorialPrompts", gameplay_ui.transform());
  auto& prompts = holder.add_component<game::TutorialPrompts>();
  prompts.match = *g.match;
  prompts.player = *g.player;
  prompts.controls = *g.controls;
  // Beside the pause button, clear of the course ahead.
  RectTransform& strip = ui.rect("Prompt", holder.transform(), {0.5f, 1}, {810, 120}, {115, -200});
  ui.image(strip, kShade, ui.round());
  prompts.text = ui.label("Text", strip, {0.5f, 0.5f}, {770, 110}, {0, 0}, "", 50, kPaper);
  prompts.panel = strip.game_object();
  // The tutorial is the first course; its gaps are where a jump is needed.
  if (!g.courses.empty() && g.courses.front().root)
    for (engine::Transform* element : g.courses.front().root->transform().children())
      if (element->game_object().name().ends_with("_Gap"))
        prompts.jump_places.emplace_back(*element);
}

}  // namespace

void race_screens(Scene& s, UiBuilder& ui, engine::Transform& root, GameScene& g) {
  GameObject& gameplay_ui = ui.panel("GameplayUI", root);
  // The screens with controls along their top edge keep them clear of a notch.
  gameplay_ui.add_component<game::ResizeCanvasToSafeSize>();
  player_marker(ui, gameplay_ui, g);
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
  g.pause_button =
      &ui.button("Pause", go_panel.transform(), {0, 1}, {200, 120}, {40, -200}, "II", kPaper);

  race_controls(ui, gameplay_ui, g);
  tutorial_prompts(ui, gameplay_ui, g);
  std::vector<GameObject*> lives;
  engine::Text& winners = race_top_bar(ui, gameplay_ui, lives);
  GameObject& matchmaking_go = ui.panel("Matchmaking", gameplay_ui.transform(), true);
  g.matchmaking = &matchmaking_go.add_component<game::MatchmakingController>();
  players_joining_display(ui, matchmaking_go);
  matchmaking_go.set_active(false);
  // Over the matchmaking screen's shade, which it is shown with: the round's name and markers
  // stay bright while the players join.
  GameObject& level_panel = round_panel(ui, gameplay_ui, g);

  result_screens(s, ui, gameplay_ui, g);
  watching_view(ui, gameplay_ui, g, winners);

  g.match->player_input = *g.controls;
  g.match->camera_controller = *g.camera_rig;
  g.match->matchmaking_controller = *g.matchmaking;
  g.match->level_complete_controller = *g.result;
  g.match->level_panel_ui = *g.round_panel;
  g.match->levels_root = *g.levels_root;
  g.match->gameplay_ui = gameplay_ui;
  g.match->ready_panel = ready;
  g.match->count_down_panel = countdown;
  g.match->go_panel = go_panel;
  g.match->level_panel = level_panel;
  g.match->player_controller = *g.player;
  g.match->text_winners_count = winners;
  for (GameObject* icon : lives) g.match->go_lives.emplace_back(*icon);
  g.match->bots_manager = *g.bots;
  g.ready_button->on_click.add_listener(*g.match, &game::GameplayController::on_button_play);
  g.leave_button->on_click.add_listener(*g.match, &game::GameplayController::on_button_leave);
}

}  // namespace content::scene_parts
