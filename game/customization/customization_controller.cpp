#include "game/customization/customization_controller.h"

#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "game/ads/ad_manager.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/loading_screen.h"

namespace game {

namespace {

// The overlay and the counter belong to other screens; a scene without them (a test of this one)
// simply goes without.
void show_loading() {
  if (LoadingScreen::instance) LoadingScreen::instance->show();
}

void hide_loading() {
  if (LoadingScreen::instance) LoadingScreen::instance->hide();
}

// Tiers index the price array and the profile's locked lists, so this must hold before either is
// read: with two prices, 0 and 1 pass while -1 and 2 fail.
bool is_tier(int tier) {
  return tier >= 0 && tier < static_cast<int>(CustomizationController::kTierPrices.size());
}

}  // namespace

void CustomizationController::awake() {
  instance = this;
  const engine::Ref<CustomizationController> self(this);
  // The callback tests its own handle on the screen before calling into it, rather than relying on
  // a bare this.
  if (touch_list)
    touch_list->setFocusCallback([self](int slide_index) {
      if (self) self->on_touch_list_focus(slide_index);
    });
}

void CustomizationController::start() {
  skin_data->init(DataManager::instance().user_data.current_skin);
}

void CustomizationController::show() {
  const int current_skin = DataManager::instance().user_data.current_skin;
  ui3d_panel->set_skins(current_skin);
  init_skin_items();
  ui3d_panel->set_camera_top();
  ui3d_panel->show();
  customization_panel->set_active(true);
  skin_unlocked_panel->set_active(false);
  if (CoinsController::instance) CoinsController::instance->show();
  // Coins won in a match since the last visit must unlock the button; the price and the focus
  // stay as the list left them.
  update_buy_button();
}

void CustomizationController::hide() {
  customization_panel->set_active(false);
  ui3d_panel->hide();
}

const std::vector<engine::Ref<SkinItemUI>>& CustomizationController::get_skin_items() const {
  // The result is a reference, so the empty list needs static lifetime to outlive the call.
  static const std::vector<engine::Ref<SkinItemUI>> none;
  return skin_items ? *skin_items : none;
}

// Runs its body once. The optional is filled before the search, so even a screen with no tiles
// counts as built.
void CustomizationController::init_skin_items() {
  if (skin_items) return;
  skin_items.emplace();
  for (SkinItemUI* tile : game_object().get_components_in_children<SkinItemUI>(true))
    skin_items->emplace_back(tile);

  const DataManager& data = DataManager::instance();
  const std::vector<engine::Ref<Skin>>& catalogue = skin_data->skins;
  for (std::size_t k = 0; k < skin_items->size(); ++k) {
    SkinItemUI& tile = *(*skin_items)[k];
    // Tiles beyond the end of the catalogue, or facing a null entry, become empty: with 18 tiles
    // and 16 skins, tiles 16 and 17 show no picture.
    if (k < catalogue.size() && catalogue[k]) {
      // Tile k, catalogue entry k and profile entry k are the same skin.
      const bool owned = k < data.user_data.skin_unlocked.size() && data.user_data.skin_unlocked[k];
      tile.init(catalogue[k], owned);
    } else {
      tile.init_empty();
    }
    // Must follow init, which clears the check mark.
    if (static_cast<int>(k) == data.user_data.current_skin) tile.set_selected(true);
  }
}

void CustomizationController::on_touch_list_focus(int slide_index) {
  if (!is_tier(slide_index)) {
    // Only the scene can cause this (a third page on the list); the page then sells nothing.
    engine::log().error(
        "CustomizationController: page " + std::to_string(slide_index) +
        " of the swipe list has no skin tier (tiers are 0 and 1); it sells nothing");
    return;
  }
  current_tier = slide_index;
  const DataManager& data = DataManager::instance();
  if (!data.locked_skins[static_cast<std::size_t>(current_tier)].empty()) {
    show_buy_or_all_unlocked(true);
    // The price has to be set before the button update, which compares coins with it. With 300
    // coins, page 0 (250) enables the button and page 1 (500) disables it.
    current_price = kTierPrices[static_cast<std::size_t>(current_tier)];
    update_buy_button();
    text_price->text = std::to_string(current_price);
  } else {
    show_buy_or_all_unlocked(false);
  }
}

void CustomizationController::show_buy_or_all_unlocked(bool can_buy) {
  go_buy_button->set_active(can_buy);
  go_all_unlocked->set_active(!can_buy);
}

void CustomizationController::update_buy_button() {
  buy_button->interactable =
      !reveal_pending && DataManager::instance().user_data.coins_count >= current_price;
}

bool CustomizationController::on_skin_selected(int new_skin_index) {
  DataManager& data = DataManager::instance();
  // A tile's skin index comes from the scene; one outside the profile's skins is never owned.
  if (new_skin_index < 0 || new_skin_index >= DataManager::kSkinCount) return false;
  // Relies on the range check above for its index. Tapping the worn skin also ends here, so the
  // profile is not written again.
  if (!data.user_data.skin_unlocked[static_cast<std::size_t>(new_skin_index)] ||
      new_skin_index == data.user_data.current_skin)
    return false;
  data.set_skin(new_skin_index);
  ui3d_panel->set_skins(new_skin_index);
  const std::vector<engine::Ref<SkinItemUI>>& tiles = get_skin_items();
  // Clearing every tile avoids having to know which one was marked before.
  for (const engine::Ref<SkinItemUI>& tile : tiles)
    if (tile) tile->set_selected(false);
  // The tile list can be shorter than the profile's skins, and is empty before the first show; the
  // skin is still worn then, just without a mark.
  if (static_cast<std::size_t>(new_skin_index) < tiles.size() &&
      tiles[static_cast<std::size_t>(new_skin_index)])
    tiles[static_cast<std::size_t>(new_skin_index)]->set_selected(true);
  return true;
}

void CustomizationController::on_buy_button() {
  // From a purchase until its reveal the button is inert: a second tap in that second would buy
  // a second skin and reveal only one.
  if (reveal_pending) return;
  DataManager& data = DataManager::instance();
  if (data.user_data.coins_count < current_price) {
    buy_button->interactable = false;
    return;
  }
  const int index = data.unlock_random_skin(current_tier, current_price);
  if (index >= 0) {
    last_unlocked_index = index;
    reveal_pending = true;
    show_loading();
    invoke("show_unlocked_skin", kRevealDelay);
  }
  if (data.locked_skins[static_cast<std::size_t>(current_tier)].empty())
    show_buy_or_all_unlocked(false);
  update_buy_button();
}

void CustomizationController::on_wear_button() {
  // Only the reveal offers it: before any purchase there is no skin just bought to wear.
  if (!skin_unlocked_panel || !skin_unlocked_panel->active_self()) return;
  on_skin_selected(last_unlocked_index);
}

void CustomizationController::show_unlocked_skin() {
  // The purchase's result is on screen: the button answers to the coins again.
  reveal_pending = false;
  update_buy_button();
  skin_unlocked_panel->set_active(true);
  customization_panel->set_active(false);
  const std::vector<engine::Ref<SkinItemUI>>& tiles = get_skin_items();
  if (last_unlocked_index >= 0 && static_cast<std::size_t>(last_unlocked_index) < tiles.size() &&
      tiles[static_cast<std::size_t>(last_unlocked_index)])
    tiles[static_cast<std::size_t>(last_unlocked_index)]->set_unlocked(true);
  ui3d_panel->set_skins(last_unlocked_index);
  ui3d_panel->set_camera_mid_high();
  ui3d_panel->show();
  if (CoinsController::instance) CoinsController::instance->hide();
  hide_loading();
  unlock_sound->play();
}

void CustomizationController::on_free_coins_button() {
  // One ad at a time: a second tap while one is out would replace its callbacks.
  if (ad_pending) return;
  ad_pending = true;
  show_loading();
  play_rewareded_ad();
}

void CustomizationController::play_rewareded_ad() {
  // Cleared before each request so that an earlier ad's reward cannot pay for this one.
  rewarded_ad_complete = false;
  if (!AdManager::instance) {
    on_ad_failed();  // no ad service in this scene: the same as an ad that fails to load
    return;
  }
  const int request = ++ad_request;
  const engine::Ref<CustomizationController> self(this);
  AdManager::instance->load_and_play_rewarded_video(
      [self] {
        if (self) self->on_rewarded_ad_closed();
      },
      [self] {
        if (self) self->on_ad_failed();
      },
      [self, request] {
        // If request 1 reports its reward after request 2 has begun, 1 differs from 2 and the
        // report is dropped.
        if (self && request == self->ad_request) self->on_ad_complete();
      });
}

// Only records the reward; the coins are paid when the ad closes.
void CustomizationController::on_ad_complete() {
  rewarded_ad_complete = true;
}

void CustomizationController::on_rewarded_ad_closed() {
  ad_pending = false;
  hide_loading();
  if (rewarded_ad_complete) {
    DataManager::instance().update_coins(kFreeCoins);
    update_buy_button();
  }
}

void CustomizationController::on_ad_failed() {
  ad_pending = false;
  hide_loading();
}

const engine::MethodTable& CustomizationController::methods() const {
  static const auto table = engine::MethodTable::of<CustomizationController>(
      Behaviour::methods(),
      {{"show", &CustomizationController::show},
       {"hide", &CustomizationController::hide},
       {"on_buy_button", &CustomizationController::on_buy_button},
       {"on_free_coins_button", &CustomizationController::on_free_coins_button},
       {"show_unlocked_skin", &CustomizationController::show_unlocked_skin},
       {"on_wear_button", &CustomizationController::on_wear_button}});
  return table;
}

}  // namespace game
