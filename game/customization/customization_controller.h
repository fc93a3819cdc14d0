#pragma once
// The customization screen: skin tiles on one swipe-list page per tier, wearing owned skins,
// buying a random locked skin of the focused tier, free coins for a rewarded ad, and the reveal
// of a bought skin.

#include <array>
#include <optional>
#include <vector>

#include "engine/scene/behaviour.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/character/player_skin_controller.h"
#include "game/customization/skin_item_ui.h"
#include "game/customization/touch_list.h"
#include "game/customization/ui_3d_panel.h"
#include "game/ui/play_sound.h"

namespace game {

/// The skin screen, a singleton. The session shows and hides it; its buttons, its tiles and the
/// swipe list's focus call into it.
class CustomizationController : public engine::Behaviour {
 public:
  /// Price of a random skin, in coins, by tier (page k of the swipe list is tier k).
  static constexpr std::array<int, 2> kTierPrices{250, 500};
  /// Coins paid for a rewarded ad watched to its reward.
  static constexpr int kFreeCoins = 100;
  /// Seconds behind the loading overlay between a purchase and its reveal.
  static constexpr float kRevealDelay = 1;

  /// The screen of the scene, or null when none has been created.
  static inline engine::Ref<CustomizationController> instance;

  /// The skin catalogue: entry k of its `skins` is the skin of tile k.
  engine::Ref<PlayerSkinController> skin_data;
  /// The 3D preview behind the screen.
  engine::Ref<UI3DPanel> ui3d_panel;
  /// The swipe list whose pages are the tiers.
  engine::Ref<TouchList> touch_list;
  /// The buy button's object, shown while the focused tier has locked skins.
  engine::Ref<engine::GameObject> go_buy_button;
  /// Shown instead of the buy button when the focused tier has nothing left to buy.
  engine::Ref<engine::GameObject> go_all_unlocked;
  /// The focused tier's price.
  engine::Ref<engine::Text> text_price;
  /// The panel with the pages, tiles and buttons.
  engine::Ref<engine::GameObject> customization_panel;
  /// The reveal panel (carries the `SkinUnlockedController`).
  engine::Ref<engine::GameObject> skin_unlocked_panel;
  /// Played when a bought skin is revealed.
  engine::Ref<PlaySound> unlock_sound;
  /// The buy button; interactable exactly while the coins cover the focused tier's price.
  engine::Ref<engine::Button> buy_button;

  /// Publishes `instance` and registers for the swipe list's focus.
  void awake() override;
  /// The catalogue character wears the worn skin, which also fills the catalogue.
  void start() override;

  /// Enters the screen: the preview wears the worn skin, seen from the top; the list, the tiles
  /// (built on the first call) and the coin counter are shown, the reveal panel hidden, and the buy
  /// button re-checked against the coins.
  void show();
  /// Leaves the screen: hides the list and the preview.
  void hide();
  /// Wears owned skin `new_skin_index` and moves the check mark to its tile; false (and nothing
  /// changes) when that skin is locked or already worn.
  bool on_skin_selected(int new_skin_index);
  /// Buys a random locked skin of the focused tier; its reveal opens a second later.
  void on_buy_button();
  /// The reveal's WEAR: wears the skin just bought, as a tap on its tile would.
  void on_wear_button();
  /// Plays a rewarded ad behind the loading overlay; its reward pays `kFreeCoins`.
  void on_free_coins_button();
  /// The swipe list's focus: page `slide_index` is tier `slide_index`; shows its price and whether
  /// anything is left to buy.
  void on_touch_list_focus(int slide_index);

  /// Tier of the page in focus.
  int get_current_tier() const { return current_tier; }
  /// Price of the tier in focus.
  int get_current_price() const { return current_price; }
  /// The tiles in hierarchy order (empty before the first `show`).
  const std::vector<engine::Ref<SkinItemUI>>& get_skin_items() const;
  /// Skin index of the latest purchase.
  int get_last_unlocked_index() const { return last_unlocked_index; }
  /// Whether the running rewarded ad has reported its reward.
  bool get_rewarded_ad_complete() const { return rewarded_ad_complete; }

  /// Names callable by buttons, clips and delayed calls.
  const engine::MethodTable& methods() const override;

 private:
  void init_skin_items();
  void update_buy_button();
  void show_unlocked_skin();
  void play_rewareded_ad();
  void on_rewarded_ad_closed();
  void on_ad_failed();
  void on_ad_complete();
  /// Shows the buy button, or the all-unlocked marker when `current_tier` has no locked skin.
  void show_buy_or_all_unlocked(bool can_buy);

  int current_tier = 0;
  int current_price = 0;
  std::optional<std::vector<engine::Ref<SkinItemUI>>> skin_items;  // set by the first show()
  int last_unlocked_index = 0;
  bool rewarded_ad_complete = false;
  // Numbers the rewarded-ad requests, so a reward an old ad reports late cannot pay out in a
  // later request.
  int ad_request = 0;
  // A purchase waits for its reveal: the buy button is inert until then.
  bool reveal_pending = false;
  // A free-coins ad is out: the button is inert until it fails or closes.
  bool ad_pending = false;
};

}  // namespace game
