// What sits over every screen: the coin and crown counter, the message box, the loading overlay,
// the screen cover and the block screen.

#include <string>

#include "content/scene_parts.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/clip_player.h"
#include "game/profile/coin_animation.h"
#include "game/profile/coins_controller.h"
#include "game/ui/fade_screen.h"
#include "game/ui/global_canvas.h"
#include "game/ui/loading_screen.h"
#include "game/ui/panel_fade.h"
#include "game/ui/play_sound.h"
#include "game/ui/ui_message_box.h"

namespace content::scene_parts {

using namespace scene_kit;

void coin_counter(Scene& s, UiBuilder& ui, engine::Transform& root, GameScene& g) {
  RectTransform& counter = ui.rect("Coins", root, {1, 1}, {380, 110}, {-30, -40});
  ui.image(counter, {0.1f, 0.08f, 0.2f, 0.6f}, ui.round());
  g.coins = &counter.game_object().add_component<game::CoinsController>();
  RectTransform& coin_icon = ui.rect("Coin_Icon", counter, {0, 0.5f}, {70, 70}, {14, 0});
  ui.image(coin_icon, kSun, ui.disc());
  // The coins read from beside their coin and the crowns from beside a small crown, each left to
  // right, so that five digits of coins and three of crowns fit the pill.
  g.coins->coins_count_text = ui.text(ui.rect("CoinsText", counter, {0, 0.5f}, {170, 100}, {92, 0}),
                                      "0", 54, kPaper, engine::TextAlignment::MIDDLE_LEFT);
  crown(ui, counter, {0, 0.5f}, 38, {266, 0});
  g.coins->crown_count_text =
      ui.text(ui.rect("CrownsText", counter, {0, 0.5f}, {72, 100}, {308, 0}), "0", 50, kSun,
              engine::TextAlignment::MIDDLE_LEFT);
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
}

void overlays(UiBuilder& ui, engine::Transform& root, GameScene& g) {
  // Room for a few sentences (the load notice of a mended profile) and the OK that dismisses it.
  RectTransform& message = ui.rect("MessageBox", root, {0.5f, 0.5f}, {940, 860});
  ui.image(message, kPaper, ui.round(), true);
  g.message_box = &message.game_object().add_component<game::UIMessageBox>();
  g.message_box->anim = game::add_panel_fade(message.game_object());
  g.message_box->messageText =
      ui.text(ui.rect("MessageText", message, {0.5f, 1}, {880, 620}, {0, -30}), "", 52, kInk);
  ui.button("Ok", message, {0.5f, 0}, {360, 140}, {0, 40}, "OK", kSun)
      .on_click.add_listener(*g.message_box, &game::UIMessageBox::hide);
  // Left active: the box publishes itself and hides on waking, which an inactive object never
  // does (the box would then have no instance to show a message with).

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
}

}  // namespace content::scene_parts
