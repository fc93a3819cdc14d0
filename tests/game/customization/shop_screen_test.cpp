// The customization screen driven as a player drives it: taps on its buttons and tiles, swipes
// across its pages, the frame loop, and ad network events fired through the test network.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ad_script.h"
#include "engine/core/math.h"
#include "shop_fixture.h"

using namespace engine;
using game::CustomizationController;
using game::DataManager;
using game::SkinItemUI;
using game::UI3DPanel;

namespace {

// Slack for timed checks: run_until_reveal moves in whole frames, so something due at 1.0 s may be
// seen up to one frame, about 0.017 s, later.
constexpr float kFrame = 1.0f / 60.0f;
// The headless screen is 1080 x 1920: the preview camera's base height is its aspect ratio.
constexpr float kBaseHeight = 1920.0f / 1080.0f;

// Reads the profile through a static accessor, so it needs no world argument. The result is in
// ascending order, which lets tests compare it directly with a sorted list such as {0, 1, 2, 3}.
std::vector<int> owned_skins() {
  std::vector<int> out;
  for (int i = 0; i < DataManager::kSkinCount; ++i)
    if (ShopWorld::profile().skin_unlocked[static_cast<std::size_t>(i)]) out.push_back(i);
  return out;
}

// Matches on fragments of the log text, so only lines holding one of these two wordings count as
// errors. If the logged wording changes, this check has to change with it.
bool has_error_line(const TestWorld& w) {
  return std::any_of(w.log_lines().begin(), w.log_lines().end(), [](const std::string& l) {
    return l.find("Cannot") != std::string::npos || l.find("no behaviour") != std::string::npos;
  });
}

/// Runs frames until the reveal panel opens (at most `limit` seconds); returns the seconds taken.
double run_until_reveal(ShopWorld& s, double limit = 3) {
  // Running out of time is not reported as a failure: the function then returns about `limit`, so
  // a caller still has to check that the panel is open. If the panel is already open, no frame
  // runs and the result is 0.
  const double from = s.now();
  while (!s.reveal->active_self() && s.now() < from + limit) s.w.run_frames(1);
  return s.now() - from;
}

/// The one skin the profile owns now and did not own in `before`.
int newly_owned(const std::vector<int>& before) {
  // Looks only for gains, so a skin that disappeared from the profile is not noticed here.
  std::vector<int> gained;
  for (int s : owned_skins())
    if (std::find(before.begin(), before.end(), s) == before.end()) gained.push_back(s);
  // EXPECT is used because gtest's fatal ASSERT macros work only in functions returning void.
  // Execution therefore goes on after a failure, and the return below must cope with an empty list
  // by giving -1.
  EXPECT_EQ(gained.size(), 1u);
  return gained.empty() ? -1 : gained.front();
}

// Gives the height as of the last frame that moved the camera. Tests that switch the view run one
// frame before reading it.
float camera_height(const ShopWorld& s) {
  return s.preview_camera->transform().position().y;
}

}  // namespace

// --- entering and leaving ---

TEST_F(ShopTest, OpeningShowsTheTilesTheWornSkinAndTheFirstTierPrice) {
  // Skin 2 is worn instead of 0, so a screen that ignored the profile would be caught. Skin 12,
  // the first of tier 1, is owned so that the lock check below meets an owned tile on the second
  // page too.
  set_profile(250, {0, 1, 2, 3, 12}, 2);
  // Loading is kept apart from opening here, so the next checks see the scene before the shop has
  // been shown for the first time.
  load();
  EXPECT_EQ(catalogue_shows(), std::vector<int>{2}) << "the catalogue wears the worn skin at once";
  EXPECT_TRUE(shop->get_skin_items().empty()) << "tiles are built on the first show";
  EXPECT_EQ(CustomizationController::instance.get(), shop);
  // Hidden on purpose: the later check that the counter is active then proves that opening the
  // shop turns it on.
  coins->hide();

  open();
  const auto& items = shop->get_skin_items();
  ASSERT_EQ(items.size(), tiles.size());
  for (std::size_t k = 0; k < tiles.size(); ++k) {
    SCOPED_TRACE("tile " + std::to_string(k));
    const SkinItemUI& tile = *items[k];
    EXPECT_EQ(&tile, tiles[k]) << "hierarchy order";
    // Mirrors the profile set above, skins 0 to 3 and 12; the two must be changed together.
    const bool owned = k <= 3 || k == 12;
    EXPECT_EQ(tile.skin.get(), catalogue->skins[k].get());
    EXPECT_TRUE(tile.skin_image->enabled());
    EXPECT_EQ(tile.skin_image->sprite, pictures[k]);
    EXPECT_EQ(tile.lock_image->enabled(), !owned);
    EXPECT_EQ(tile.skin_image->color, owned ? Color::white() : tile.get_color_locked());
  }
  EXPECT_EQ(tiles[5]->get_color_locked(), (Color{0.5f, 0.55f, 0.7f, 1}));
  EXPECT_EQ(checked_tiles(), std::vector<int>{2});

  EXPECT_EQ(preview_shows(), std::vector<int>{2});
  EXPECT_TRUE(preview->game_object().active_self());
  EXPECT_FLOAT_EQ(camera_height(*this), kBaseHeight) << "the list's top view";
  EXPECT_TRUE(panel->active_self());
  EXPECT_FALSE(reveal->active_self());
  EXPECT_TRUE(coins->game_object().active_self());
  EXPECT_EQ(coins_text->text, "250");

  // The swipe list's first focus: tier 0.
  EXPECT_EQ(shop->get_current_tier(), 0);
  EXPECT_EQ(shop->get_current_price(), 250);
  EXPECT_EQ(price->text, "250");
  EXPECT_TRUE(buy->game_object().active_self());
  EXPECT_FALSE(all_unlocked->active_self());
  // The profile holds exactly 250 coins and the price is 250, so this also fixes the limit as
  // inclusive.
  EXPECT_TRUE(buy->interactable);
  EXPECT_FALSE(has_error_line(w));
}

TEST_F(ShopTest, InactiveTilesCountInTheTileOrder) {
  // Has to happen before the first show, because that is when the tiles are collected. If the
  // search skipped inactive objects, tile 4 would end up in slot 3 with picture 3.
  tiles[3]->game_object().set_active(false);
  open();
  ASSERT_EQ(shop->get_skin_items().size(), 24u);
  EXPECT_EQ(shop->get_skin_items()[3].get(), tiles[3]);
  EXPECT_EQ(tiles[3]->skin_image->sprite, pictures[3]);
  EXPECT_EQ(tiles[4]->skin_image->sprite, pictures[4]) << "the next tile is not shifted";
}

TEST_F(ShopTest, LeavingHidesTheListAndThePreviewOnly) {
  open();
  tap(std::string(kPanelPath) + "/Back");
  EXPECT_FALSE(panel->active_self());
  EXPECT_FALSE(preview->game_object().active_self());
  EXPECT_TRUE(coins->game_object().active_self()) << "the counter is left as it is";
  EXPECT_FALSE(reveal->active_self());

  // Back again: the tiles are the same ones, not built twice.
  const auto first = shop->get_skin_items();
  tap("GlobalCanvas/Menu/Shop");
  EXPECT_TRUE(panel->active_self());
  EXPECT_TRUE(preview->game_object().active_self());
  // `first` is a copy taken before the second show, so a list that had grown in the meantime would
  // no longer equal it.
  EXPECT_EQ(shop->get_skin_items(), first);
}

// --- wearing a skin ---

TEST_F(ShopTest, TappingAnOwnedTileWearsItAndMovesTheCheckMark) {
  open();
  // Counted after opening, so a save made while the screen opens does not disturb the check for
  // exactly one write.
  const std::size_t writes = w.store.set_count();
  tap_tile(2);
  EXPECT_EQ(profile().current_skin, 2);
  EXPECT_EQ(w.store.set_count(), writes + 1);
  // Searches the stored text and not the profile in memory, which proves that the choice itself
  // reached the store and not merely that some write took place.
  EXPECT_NE(w.store.get(DataManager::kUserDataKey, "").find("\"current_skin\":2"),
            std::string::npos);
  EXPECT_EQ(preview_shows(), std::vector<int>{2});
  EXPECT_EQ(checked_tiles(), std::vector<int>{2});

  // A second change is needed to see the old mark go: tile 2 must lose its check when tile 1 gains
  // one.
  tap_tile(1);
  EXPECT_EQ(profile().current_skin, 1);
  EXPECT_EQ(checked_tiles(), std::vector<int>{1}) << "one check mark at a time";
}

TEST_F(ShopTest, TappingALockedTileOrTheWornOneChangesNothing) {
  struct Case {
    const char* name;
    int tile;
  } cases[] = {{"a locked tile", 5}, {"the worn skin's tile", 0}};
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one world, so the baseline is read anew for each tap.
    const std::size_t writes = w.store.set_count();
    tap_tile(c.tile);
    EXPECT_EQ(profile().current_skin, 0);
    EXPECT_EQ(w.store.set_count(), writes) << "nothing saved";
    EXPECT_EQ(checked_tiles(), std::vector<int>{0});
    EXPECT_EQ(preview_shows(), std::vector<int>{0});
  }
}

TEST(ShopScreen, TilesBeyondTheCatalogueStayEmpty) {
  // Twenty skins in the catalogue and two tiles more than the pages hold: tiles 20 to 25 are empty,
  // even where the profile owns the skin of that number.
  ShopWorld s(ShopLayout{.catalogue = 20, .extra_tiles = 2});
  // The catalogue ends at skin 19, so owning 21 yields a tile that the profile would unlock but
  // that has no skin to wear. That separates the catalogue check from the ownership check.
  s.set_profile(250, {0, 1, 2, 3, 21});
  s.open();
  ASSERT_EQ(s.shop->get_skin_items().size(), 26u);
  for (int k = 0; k < 26; ++k)
    EXPECT_EQ(s.tiles[static_cast<std::size_t>(k)]->skin_image->enabled(), k < 20) << k;

  // The tiles tapped below come after the twelve of the first page, so the list has to be turned
  // before they can be tapped.
  s.next_page();
  ASSERT_EQ(s.shop->get_current_tier(), 1);
  const std::size_t writes = s.w.store.set_count();
  // Tile 21 is owned but has no catalogue entry; 24 and 25 are the extra tiles and are neither
  // owned nor in the catalogue.
  for (int k : {21, 24, 25}) {
    s.tap_tile(k);
    EXPECT_EQ(s.profile().current_skin, 0) << k;
  }
  EXPECT_EQ(s.w.store.set_count(), writes);
  EXPECT_EQ(s.checked_tiles(), std::vector<int>{0});
  EXPECT_FALSE(has_error_line(s.w));
}

// --- buying ---

TEST_F(ShopTest, BuyingWithExactlyThePriceRevealsTheSkinASecondLater) {
  const std::vector<int> before{0, 1, 2, 3};
  set_profile(250, before);
  open();
  // A baseline taken before the purchase: the later check for one more play covers the buying and
  // the reveal together.
  const int sounds = fx_source().play_count();

  const double bought_at = now();
  tap_buy();
  // No time has passed since the tap, so the skin and the coins change hands at the press and only
  // the showing is delayed. The test does not assume which skin is drawn: with 0 to 3 owned, any
  // of 4 to 11 will do.
  const int skin = newly_owned(before);
  EXPECT_GE(skin, 4);
  EXPECT_LE(skin, 11) << "a skin of the focused tier";
  EXPECT_EQ(profile().coins_count, 0);
  // Tier 0 has 12 skins. Four were owned, which left 8 locked, and the purchase takes one away.
  EXPECT_EQ(DataManager::instance().locked_skins[0].size(), 7u);
  EXPECT_EQ(profile().current_skin, 0) << "buying does not wear the skin";
  EXPECT_NE(w.store.get(DataManager::kUserDataKey, "").find("\"coins_count\":0"),
            std::string::npos);
  EXPECT_EQ(shop->get_last_unlocked_index(), skin);
  EXPECT_TRUE(loading->game_object().active_self()) << "the loading overlay covers the wait";
  EXPECT_FALSE(buy->interactable) << "0 coins buy nothing";
  EXPECT_TRUE(buy->game_object().active_self()) << "seven skins are still locked";
  EXPECT_TRUE(tiles[static_cast<std::size_t>(skin)]->lock_image->enabled())
      << "the tile opens with the reveal";
  EXPECT_FALSE(message_box->game_object().active_self());

  // Long enough for the counter to finish and still short of the one second after which the reveal
  // opens, so both states can be checked at the same moment.
  w.run_seconds(0.6f);
  EXPECT_EQ(coins_text->text, "0") << "the counter has counted the price off";
  EXPECT_FALSE(reveal->active_self());

  run_until_reveal(*this);
  EXPECT_TRUE(reveal->active_self());
  // The reveal must fall between 1.0 s and one frame later. The 1e-6 on either side absorbs
  // rounding in the summed frame times.
  EXPECT_GE(now() - bought_at, 1.0 - 1e-6);
  EXPECT_LT(now() - bought_at, 1.0 + kFrame + 1e-6);
  EXPECT_FALSE(panel->active_self());
  const SkinItemUI& tile = *tiles[static_cast<std::size_t>(skin)];
  EXPECT_FALSE(tile.lock_image->enabled());
  EXPECT_EQ(tile.skin_image->color, Color::white());
  EXPECT_EQ(checked_tiles(), std::vector<int>{0}) << "the check mark stays on the worn skin";
  EXPECT_EQ(preview_shows(), std::vector<int>{skin}) << "the preview wears the new skin";
  EXPECT_TRUE(preview->game_object().active_self());
  EXPECT_FALSE(coins->game_object().active_self());
  EXPECT_EQ(fx_source().play_count(), sounds + 1);
  EXPECT_EQ(fx_source().last_clip(), unlock_clip);
  w.run_frames(1);
  EXPECT_FLOAT_EQ(camera_height(*this), kBaseHeight + 2) << "the reveal's mid-high view";
  // The fade must also be over before Continue is tapped, since an overlay that is still up can
  // swallow the tap.
  w.run_seconds(0.3f);
  EXPECT_FALSE(loading->game_object().active_self()) << "the overlay has faded out";

  // Back to the list: the worn skin is on the preview again, and the bought one can be worn.
  tap("GlobalCanvas/Customization/SkinUnlocked/Continue");
  EXPECT_FALSE(reveal->active_self());
  EXPECT_TRUE(panel->active_self());
  EXPECT_TRUE(coins->game_object().active_self());
  EXPECT_EQ(preview_shows(), std::vector<int>{0});
  w.run_frames(1);
  EXPECT_FLOAT_EQ(camera_height(*this), kBaseHeight);
  tap_tile(skin);
  EXPECT_EQ(profile().current_skin, skin);
  EXPECT_EQ(checked_tiles(), std::vector<int>{skin});
  EXPECT_FALSE(has_error_line(w));
}

TEST(ShopScreen, BuyIsInertFromTheFirstTapUntilTheReveal) {
  const struct {
    const char* name;
    bool overlay_catches;  // whether the loading overlay swallows the second tap
    bool direct_call;      // the second press reaches the handler itself (a key, a script)
  } cases[] = {
      {"second tap 0.02 s later", true, false},
      {"second tap through an overlay that lets touches pass", false, false},
      {"second press straight to the handler", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShopWorld s;
    // With false, the second tap passes through the overlay to the button beneath, so the button
    // being inert is what has to stop it.
    s.loading_image->raycast_target = c.overlay_catches;
    const std::vector<int> before{0, 1, 2, 3};
    // Enough coins for several purchases, so a second one could not fail merely for lack of money.
    // One purchase leaves 1000 - 250 = 750.
    s.set_profile(1000, before);
    s.open();
    s.tap_buy();
    EXPECT_FALSE(s.buy->interactable) << "inert until the reveal";
    s.w.run_seconds(0.02f);
    // Calling the handler by name goes past both the overlay and the button's interactable flag,
    // so the handler itself has to refuse while a reveal is pending.
    if (c.direct_call)
      s.shop->call_method("on_buy_button");
    else
      s.tap_buy();
    EXPECT_EQ(s.profile().coins_count, 750) << "one skin bought";
    EXPECT_EQ(DataManager::instance().locked_skins[0].size(), 7u);
    const int skin = newly_owned(before);
    run_until_reveal(s);
    EXPECT_EQ(s.shop->get_last_unlocked_index(), skin) << "the skin bought is the one revealed";
    EXPECT_TRUE(s.buy->interactable) << "the reveal is shown: the button works again";
    s.w.run_seconds(0.35f);  // the overlay fades out
    s.tap("GlobalCanvas/Customization/SkinUnlocked/Continue");
    s.tap_buy();
    EXPECT_EQ(s.profile().coins_count, 500) << "a purchase after the reveal goes through";
  }
}

TEST_F(ShopTest, TooFewCoinsBuyNothing) {
  // One coin below the price, the counterpart of the test that buys with exactly 250.
  set_profile(249, {0, 1, 2, 3});
  open();
  EXPECT_FALSE(buy->interactable);
  const std::size_t writes = w.store.set_count();
  tap_buy();
  // Longer than the one-second delay, so a reveal scheduled by mistake would have opened by the
  // time of the checks.
  w.run_seconds(1.5f);
  EXPECT_EQ(owned_skins(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(profile().coins_count, 249);
  EXPECT_EQ(w.store.set_count(), writes);
  EXPECT_FALSE(loading->game_object().active_self());
  EXPECT_FALSE(reveal->active_self());
  EXPECT_FALSE(message_box->game_object().active_self()) << "the shop shows no message";
}

TEST_F(ShopTest, CoinsThatDropBelowThePriceWhileOpenDisableTheButtonAtThePress) {
  set_profile(300, {0, 1, 2, 3});
  open();
  ASSERT_TRUE(buy->interactable);
  // Changes the balance behind the shop's back: 300 - 100 = 200, which is under 250 while the
  // button still looks usable. The press therefore has to compare coins and price again.
  DataManager::instance().update_coins(-100);  // spent elsewhere while the shop is open
  EXPECT_TRUE(buy->interactable) << "nothing recomputes it until the press";
  // Read after the coin change, so any save made by that change is not held against the press.
  const std::size_t writes = w.store.set_count();
  tap_buy();
  EXPECT_FALSE(buy->interactable);
  w.run_seconds(1.5f);
  EXPECT_EQ(owned_skins(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(profile().coins_count, 200);
  EXPECT_EQ(w.store.set_count(), writes);
  EXPECT_FALSE(loading->game_object().active_self());
  EXPECT_FALSE(reveal->active_self());
  EXPECT_FALSE(message_box->game_object().active_self());
}

TEST_F(ShopTest, CoinsEarnedAwayFromTheShopEnableTheButtonOnReturn) {
  set_profile(200, {0, 1, 2, 3});
  open();
  EXPECT_FALSE(buy->interactable);
  tap(std::string(kPanelPath) + "/Back");
  // 200 + 100 = 300 crosses the price while the list is closed, so showing the shop again has to
  // re-check the button. The purchase then leaves 50.
  DataManager::instance().update_coins(100);  // a match's reward
  tap("GlobalCanvas/Menu/Shop");
  EXPECT_TRUE(buy->interactable);
  EXPECT_EQ(price->text, "250");
  tap_buy();
  EXPECT_EQ(owned_skins().size(), 5u);
  EXPECT_EQ(profile().coins_count, 50);
}

TEST_F(ShopTest, BuyingTheLastLockedSkinOfATierShowsTheMarkerAtOnce) {
  // With eleven of the twelve skins owned, the draw has a single possible result, skin 11, so this
  // test can name the skin it expects.
  std::vector<int> owned = tier_skins(0);
  owned.erase(std::find(owned.begin(), owned.end(), 11));
  // 850 coins leave 600 after the 250 purchase, enough for the tier 1 price of 500 checked further
  // down.
  set_profile(850, owned);
  open();
  ASSERT_TRUE(buy->game_object().active_self());
  tap_buy();
  EXPECT_FALSE(buy->game_object().active_self()) << "nothing is left to buy in tier 0";
  EXPECT_TRUE(all_unlocked->active_self());
  EXPECT_FALSE(reveal->active_self()) << "the reveal comes a second later";
  run_until_reveal(*this);
  EXPECT_EQ(shop->get_last_unlocked_index(), 11);
  EXPECT_EQ(preview_shows(), std::vector<int>{11});
  EXPECT_FALSE(tiles[11]->lock_image->enabled());

  // The next tier still sells; coming back to the finished one keeps the price shown last.
  w.run_seconds(0.5f);  // the overlay fades out over the reveal first
  tap("GlobalCanvas/Customization/SkinUnlocked/Continue");
  ASSERT_TRUE(panel->active_self());
  next_page();
  EXPECT_EQ(shop->get_current_tier(), 1);
  EXPECT_TRUE(buy->game_object().active_self());
  EXPECT_FALSE(all_unlocked->active_self());
  EXPECT_EQ(price->text, "500");
  EXPECT_TRUE(buy->interactable) << "600 coins left";
  previous_page();
  EXPECT_EQ(shop->get_current_tier(), 0);
  EXPECT_FALSE(buy->game_object().active_self());
  EXPECT_TRUE(all_unlocked->active_self());
  // A finished tier does not write its own price, so the 500 from page 1 remains in both the text
  // and the current price. The button is hidden at that point.
  EXPECT_EQ(price->text, "500");
  EXPECT_EQ(shop->get_current_price(), 500);
}

TEST_F(ShopTest, AFinishedTierHasNothingToSellEvenWhenAsked) {
  // The marker replaces the button, so only a stray binding could still ask; nothing is sold.
  set_profile(1000, tier_skins(0));
  open();
  EXPECT_FALSE(buy->game_object().active_self());
  EXPECT_TRUE(all_unlocked->active_self());
  EXPECT_EQ(price->text, "price") << "no tier price has been shown yet";
  const std::size_t writes = w.store.set_count();
  shop->call_method("on_buy_button");
  EXPECT_EQ(profile().coins_count, 1000);
  EXPECT_EQ(w.store.set_count(), writes);
  // Checks that no delayed reveal is queued right after the call; the wait below then confirms
  // that none opens.
  EXPECT_FALSE(shop->is_invoking("show_unlocked_skin"));
  EXPECT_FALSE(loading->game_object().active_self());
  EXPECT_TRUE(all_unlocked->active_self());
  w.run_seconds(1.5f);
  EXPECT_FALSE(reveal->active_self());
}

// --- tiers ---

TEST(ShopScreen, EachPageSellsItsTierAtItsPrice) {
  // The amounts sit just under the tier 1 price, exactly on it, and well above it but short of two
  // purchases. With 900, one purchase leaves 400: too little for another tier 1 skin, yet enough
  // for tier 0 at 250.
  struct Case {
    int coins;
    bool tier1_affordable;
  } cases[] = {{499, false}, {500, true}, {900, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    ShopWorld s;
    s.set_profile(c.coins, {0, 1, 2, 3});
    s.open();
    EXPECT_TRUE(s.buy->interactable);
    s.next_page();
    EXPECT_EQ(s.shop->get_current_tier(), 1);
    EXPECT_EQ(s.shop->get_current_price(), 500);
    EXPECT_EQ(s.price->text, "500");
    EXPECT_EQ(s.buy->interactable, c.tier1_affordable);
    // Tapped in every case: with 499 coins the tap must change nothing.
    s.tap_buy();
    if (c.tier1_affordable) {
      const int skin = newly_owned({0, 1, 2, 3});
      EXPECT_GE(skin, 12);
      EXPECT_LE(skin, 23);
      EXPECT_EQ(s.profile().coins_count, c.coins - 500);
      EXPECT_EQ(s.buy->interactable, c.coins - 500 >= 500);
    } else {
      EXPECT_EQ(owned_skins(), (std::vector<int>{0, 1, 2, 3}));
    }
    s.w.run_seconds(1.5f);
    // The reveal opens only after a purchase, so only then is there a Continue button to tap
    // before the list can be swiped again.
    if (c.tier1_affordable) s.tap("GlobalCanvas/Customization/SkinUnlocked/Continue");
    s.previous_page();
    EXPECT_EQ(s.shop->get_current_tier(), 0);
    EXPECT_EQ(s.price->text, "250");
    EXPECT_EQ(s.buy->interactable, s.profile().coins_count >= 250);
  }
}

TEST(ShopScreen, APageWithoutATierSellsNothing) {
  ShopWorld s(ShopLayout{.pages = 3});
  s.set_profile(1000, {0, 1, 2, 3});
  s.open();
  s.next_page();
  s.next_page();
  // Pages count from 0, so the two swipes end on page 2, the third page, while the tiers stop at
  // 1.
  EXPECT_TRUE(s.w.logged("page 2 of the swipe list has no skin tier"));
  EXPECT_EQ(s.shop->get_current_tier(), 1) << "the last tier stays in force";
  EXPECT_EQ(s.price->text, "500");
}

// --- free coins ---

TEST(ShopFreeCoins, TheRewardPaysOnceWhenTheAdCloses) {
  using enum AdStep;
  struct Case {
    const char* name;
    // Both the order and the frame breaks matter. CLOSED then REWARD without a FRAME between them
    // still pays, while a FRAME between them settles the close first and the reward comes too
    // late.
    std::vector<AdStep> steps;
    int paid;
  } cases[] = {
      {"reward, then the close", {LOADED, FRAME, OPENING, REWARD, FRAME, CLOSED, FRAME}, 100},
      {"reward in the frame of the close", {LOADED, FRAME, CLOSED, REWARD, FRAME}, 100},
      {"closed without the reward", {LOADED, FRAME, OPENING, FRAME, CLOSED, FRAME}, 0},
      {"reward only after the close", {LOADED, FRAME, CLOSED, FRAME, REWARD, FRAME}, 0},
      {"no ad to show", {FAILED, FRAME}, 0},
      {"the ad expired before it was shown", {EXPIRED_AT_SHOW, FRAME}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopWorld s;
    // 50 coins short of the price: a payout of 100 gives 300 and must enable the button, while no
    // payout must leave it disabled.
    s.set_profile(200, {0, 1, 2, 3});
    s.open();
    ASSERT_FALSE(s.buy->interactable);
    s.tap_free_coins();
    EXPECT_TRUE(s.loading->game_object().active_self());
    ASSERT_EQ(s.net->ads().size(), 1u);
    auto& ad = s.ad();
    EXPECT_EQ(ad.load_count(), 1);
    play_ad_script(ad, c.steps, [&] { s.w.run_frames(1); });
    // Gives the counter time to reach the new total and the overlay time to fade, both of which
    // are checked next.
    s.w.run_seconds(0.6f);
    EXPECT_EQ(s.profile().coins_count, 200 + c.paid);
    EXPECT_EQ(s.coins_text->text, std::to_string(200 + c.paid));
    EXPECT_FALSE(s.loading->game_object().active_self()) << "the overlay is gone either way";
    EXPECT_EQ(s.buy->interactable, c.paid > 0) << "a payout re-checks the price";
    EXPECT_FALSE(s.message_box->game_object().active_self());
  }
}

TEST_F(ShopTest, ASecondPressWhileTheAdLoadsIsSwallowedByTheOverlay) {
  open();
  tap_free_coins();
  w.run_seconds(0.3f);
  tap_free_coins();
  ASSERT_EQ(net->ads().size(), 1u);
  EXPECT_EQ(ad().load_count(), 1);
  ad().fire_loaded();
  w.run_frames(1);
  EXPECT_EQ(ad().show_count(), 1);
}

TEST_F(ShopTest, ASecondPressThatReachesTheButtonStillPlaysOneAdAndPaysOnce) {
  // Takes away the overlay's protection, so the second press really reaches the button and the ad
  // code has to cope with it by itself.
  loading_image->raycast_target = false;  // an overlay that lets touches through
  open();
  tap_free_coins();
  w.run_seconds(0.3f);
  tap_free_coins();
  ASSERT_EQ(net->ads().size(), 1u) << "the running load serves the second press";
  EXPECT_EQ(ad().load_count(), 1);
  ad().fire_loaded();
  w.run_frames(1);
  EXPECT_EQ(ad().show_count(), 1);
  ad().fire_user_earned_reward();
  ad().fire_closed();
  w.run_seconds(0.6f);
  // The starting 250 plus a single reward of 100; paying for both presses would give 450.
  EXPECT_EQ(profile().coins_count, 350);
  EXPECT_FALSE(loading->game_object().active_self());
}

TEST_F(ShopTest, ALateRewardOfAnEarlierAdDoesNotPayForTheNextOne) {
  open();
  tap_free_coins();
  // The handle is kept so that this ad can still fire an event after a newer one has replaced it
  // as the latest.
  auto first = net->latest();
  first->fire_loaded();
  w.run_frames(1);
  first->fire_closed();  // closed without the reward
  w.run_seconds(0.6f);
  EXPECT_EQ(profile().coins_count, 250);

  tap_free_coins();
  ASSERT_EQ(net->ads().size(), 2u);
  auto second = net->latest();
  // Fired while the second ad is still loading. If the reward were noted for whichever ad is
  // current, the second ad's close would pay 100 coins although it earned none.
  first->fire_user_earned_reward();  // the first ad's reward, long after its close
  w.run_frames(1);
  EXPECT_FALSE(shop->get_rewarded_ad_complete());
  second->fire_loaded();
  w.run_frames(1);
  second->fire_closed();  // closed without the reward
  w.run_seconds(0.6f);
  EXPECT_EQ(profile().coins_count, 250);
  EXPECT_FALSE(loading->game_object().active_self());

  // The next ad that does reward pays as usual.
  tap_free_coins();
  auto third = net->latest();
  third->fire_loaded();
  w.run_frames(1);
  third->fire_user_earned_reward();
  third->fire_closed();
  w.run_seconds(0.6f);
  EXPECT_EQ(profile().coins_count, 350);
}

// --- the 3D preview and the reveal panel ---

TEST_F(ShopTest, PreviewCameraPresets) {
  struct Case {
    const char* method;
    // Added to the base height, so set_camera_mid puts the camera at about 1.78 + 3 = 4.78.
    float offset;
  } cases[] = {{"set_camera_mid", 3}, {"set_camera_mid_high", 2}, {"set_camera_top", 0}};
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    ASSERT_TRUE(preview->call_method(c.method));
    EXPECT_FLOAT_EQ(preview->camera_ui3d->camera_offset, c.offset);
    // The offset changes as soon as the preset is called, but the camera's position is read only
    // after a frame has run.
    w.run_frames(1);
    EXPECT_FLOAT_EQ(camera_height(*this), kBaseHeight + c.offset);
  }
  preview->call_method("hide");
  EXPECT_FALSE(preview->game_object().active_self());
  preview->call_method("show");
  EXPECT_TRUE(preview->game_object().active_self());
  preview->set_skins(7);
  EXPECT_EQ(preview_shows(), std::vector<int>{7});
}

TEST_F(ShopTest, TheRevealPanelShowsTheWornSkinAndFadesOut) {
  // Skin 3 is worn so that the result cannot be mistaken for the first skin. No purchase takes
  // place, so the panel has to take the skin from the profile.
  set_profile(250, {0, 1, 2, 3}, 3);
  load();
  // Starts from the opposite state, hidden and at offset 3, so that showing the panel must both
  // turn the preview on and move the view to offset 2.
  preview->hide();
  preview->set_camera_mid();
  reveal_controller->call_method("show");
  EXPECT_TRUE(reveal->active_self());
  EXPECT_TRUE(preview->game_object().active_self());
  EXPECT_EQ(preview_shows(), std::vector<int>{3});
  EXPECT_FLOAT_EQ(preview->camera_ui3d->camera_offset, 2);

  w.run_seconds(0.5f);
  reveal_controller->call_method("hide");
  // The two waits bracket the fade: the panel is still active 0.2 s after hiding starts and
  // inactive by 0.3 s.
  w.run_seconds(0.2f);
  EXPECT_TRUE(reveal->active_self()) << "still fading";
  w.run_seconds(0.1f);
  EXPECT_FALSE(reveal->active_self());
  EXPECT_FALSE(has_error_line(w));
}

TEST_F(ShopTest, LeavingDuringTheRevealLeavesThePanelAndTheCounter) {
  set_profile(250, {0, 1, 2, 3});
  open();
  tap_buy();
  run_until_reveal(*this);
  // The list is closed during the reveal, so the shop is left through its method and not by a tap
  // on Back. This hides the list and the preview but leaves the reveal panel open and the counter
  // hidden.
  shop->call_method("hide");  // the session leaves the shop
  EXPECT_FALSE(panel->active_self());
  EXPECT_FALSE(preview->game_object().active_self());
  EXPECT_TRUE(reveal->active_self());
  EXPECT_FALSE(coins->game_object().active_self());
  // Showing the shop again has to repair what leaving left behind: it closes the reveal and brings
  // back both the list and the counter.
  shop->call_method("show");
  EXPECT_FALSE(reveal->active_self());
  EXPECT_TRUE(panel->active_self());
  EXPECT_TRUE(coins->game_object().active_self());
}
