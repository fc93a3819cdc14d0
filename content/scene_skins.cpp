// The skin screen: two pages of skin tiles, BUY, +100, BACK, and the new-skin reveal.

#include <string>

#include "content/scene_parts.h"
#include "engine/animation/clip_player.h"
#include "game/character/player_skin_controller.h"
#include "game/customization/customization_controller.h"
#include "game/customization/skin_item_ui.h"
#include "game/customization/skin_unlocked_controller.h"
#include "game/customization/touch_list.h"
#include "game/customization/touch_list_dots.h"
#include "game/customization/ui_3d_panel.h"
#include "game/ui/panel_fade.h"
#include "game/ui/play_sound.h"
#include "game/ui/resize_canvas_to_safe_size.h"

namespace content::scene_parts {

using namespace scene_kit;

namespace {

// One skin tile: the picture, the lock with its "?" and the check of the worn skin.
void skin_tile(UiBuilder& ui, RectTransform& page, int index) {
  const int k = index % 12;
  RectTransform& tile =
      ui.rect("Tile_" + std::to_string(index), page, {0, 1}, {200, 200},
              {45 + static_cast<float>(k % 4) * 235, -105 - static_cast<float>(k / 4) * 220});
  ui.image(tile, {0.95f, 0.95f, 1, 1}, ui.round(), true);
  auto& tile_button = tile.game_object().add_component<engine::Button>();
  auto& item = tile.game_object().add_component<game::SkinItemUI>();
  RectTransform& picture = ui.rect("Picture", tile, {0.5f, 0.5f}, {172, 172});
  item.skin_image = ui.image(picture, kPaper);
  RectTransform& lock = ui.rect("Lock", tile, {1, 0}, {70, 70}, {-8, 8});
  item.lock_image = ui.image(lock, kInk, ui.disc());
  ui.label("Glyph", lock, {0.5f, 0.5f}, {70, 70}, {0, 0}, "?", 44, kPaper);
  RectTransform& check = ui.rect("Check", tile, {1, 1}, {70, 70}, {-8, -8});
  item.check_image = ui.image(check, kMint, ui.disc());
  item.check_image->set_enabled(false);
  tile_button.on_click.add_listener(item, &game::SkinItemUI::on_tap);
}

// The list of the two tiers' pages with its page dots, low enough that the preview character
// stands above it on a phone held upright.
game::TouchList& skin_list(UiBuilder& ui, GameObject& shop_panel) {
  RectTransform& list_rt =
      ui.rect("List", shop_panel.transform(), {0.5f, 0}, {1080, 770}, {0, 400});
  ui.image(list_rt, Color::clear(), nullptr, true);
  auto& list = list_rt.game_object().add_component<game::TouchList>();
  const char* tier_names[] = {"Classic", "Rare"};
  for (int p = 0; p < 2; ++p) {
    RectTransform& page = ui.rect("Page_" + std::to_string(p), list_rt, {0.5f, 0.5f}, {1000, 770});
    ui.image(page, {1, 1, 1, 0.35f}, ui.round());
    ui.label(
        "Tier", page, {0.5f, 1}, {900, 90}, {0, -10},
        std::string(tier_names[p]) + " - " +
            std::to_string(game::CustomizationController::kTierPrices[static_cast<std::size_t>(p)]),
        56, kInk);
    for (int k = 0; k < 12; ++k) skin_tile(ui, page, p * 12 + k);
  }
  RectTransform& dots_rt = ui.rect("Dots", shop_panel.transform(), {0.5f, 0}, {200, 40}, {0, 350});
  auto& dots = dots_rt.game_object().add_component<game::TouchListDots>();
  for (int p = 0; p < 2; ++p) {
    RectTransform& dot = ui.rect("Dot_" + std::to_string(p), dots_rt, {0, 0.5f}, {36, 36},
                                 {40 + static_cast<float>(p) * 84, 0});
    ui.image(dot, kPaper, ui.disc());
  }
  list.listDots = dots;
  return list;
}

// The reveal of a skin just bought: the new skin on the preview, WEAR to put it on, NICE! and BACK
// (Escape) to go back to the list without it. Nothing shades the panel: the preview it shows is
// drawn under the UI, and a shade would dim the very skin it reveals.
GameObject& skin_reveal(UiBuilder& ui, GameObject& shop_go, GameScene& g, SkinScreenButtons& out) {
  GameObject& reveal_go = ui.panel("SkinUnlocked", shop_go.transform(), true, Color::clear());
  engine::ClipPlayer& reveal_anim = game::add_panel_fade(reveal_go);
  g.reveal = &reveal_go.add_component<game::SkinUnlockedController>();
  g.reveal->animation = reveal_anim;
  g.reveal->ui3d_panel = *g.preview;
  ui.label("Title", reveal_go.transform(), {0.5f, 1}, {1000, 200}, {0, -220}, "New skin!", 130,
           kInk);
  out.reveal_back =
      &ui.button("Back", reveal_go.transform(), {0, 1}, {220, 130}, {40, -60}, "BACK", kPaper);
  out.reveal_wear =
      &ui.button("Wear", reveal_go.transform(), {0.5f, 0}, {520, 180}, {0, 420}, "WEAR", kSun);
  out.reveal_close = &ui.button("Continue", reveal_go.transform(), {0.5f, 0}, {420, 150}, {0, 200},
                                "NICE!", kPaper);
  reveal_go.set_active(false);
  return reveal_go;
}

}  // namespace

SkinScreenButtons skin_screen(Scene& s, UiBuilder& ui, engine::Transform& root,
                              game::PlayerSkinController& catalogue, GameScene& g) {
  SkinScreenButtons out;
  GameObject& shop_go = ui.panel("Customization", root);
  g.customization = &shop_go.add_component<game::CustomizationController>();
  GameObject& shop_panel = ui.panel("CustomizationPanel", shop_go.transform());
  shop_panel.add_component<game::ResizeCanvasToSafeSize>();
  // Beside BACK: the coin counter holds the top-right corner and, on a wide screen, the preview
  // character stands in the middle of the top edge.
  ui.text(ui.rect("Title", shop_panel.transform(), {0, 1}, {330, 130}, {290, -60}), "Skins", 100,
          kInk, engine::TextAlignment::MIDDLE_LEFT);
  game::TouchList& list = skin_list(ui, shop_panel);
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
  out.back =
      &ui.button("Back", shop_panel.transform(), {0, 1}, {220, 130}, {40, -60}, "BACK", kPaper);
  shop_panel.set_active(false);

  GameObject& reveal_go = skin_reveal(ui, shop_go, g, out);

  g.customization->skin_data = catalogue;
  g.customization->ui3d_panel = *g.preview;
  g.customization->touch_list = list;
  g.customization->go_buy_button = buy.game_object();
  g.customization->go_all_unlocked = all_unlocked;
  g.customization->text_price = price;
  g.customization->customization_panel = shop_panel;
  g.customization->skin_unlocked_panel = reveal_go;
  g.customization->unlock_sound = sound(s, shop_go.transform(), "UnlockSound", "unlock");
  g.customization->buy_button = buy;

  free_coins.on_click.add_listener(*g.customization,
                                   &game::CustomizationController::on_free_coins_button);
  buy.on_click.add_listener(*g.customization, &game::CustomizationController::on_buy_button);
  // WEAR puts the new skin on first; every way out then hides the reveal (the session, wired
  // later, goes back to the list).
  out.reveal_wear->on_click.add_listener(*g.customization,
                                         &game::CustomizationController::on_wear_button);
  for (engine::Button* b : {out.reveal_wear, out.reveal_close, out.reveal_back})
    b->on_click.add_listener(*g.reveal, &game::SkinUnlockedController::hide);
  return out;
}

}  // namespace content::scene_parts
