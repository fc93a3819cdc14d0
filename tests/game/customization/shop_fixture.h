#pragma once
// A headless customization screen as the game lays it out: the global canvas on a 1080 x 1920
// screen (one canvas unit per pixel) with a stand-in menu button that opens the shop, the shop's
// swipe list of two tier pages holding twelve skin tiles each, the buy, free-coins and back
// buttons, the reveal panel, the coin counter, the message box and the loading overlay on top; the
// skin catalogue and the 3D preview (camera and character) in the world; the sound controller, the
// ad service over a test ad network, and fingers that go through the input queue, the event system
// and the frame loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ad_network_scope.h"
#include "engine/ads/ad_network.h"
#include "engine/ads/test_ad_network.h"
#include "engine/animation/clip_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_factory.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_manager.h"
#include "game/character/player_skin_controller.h"
#include "game/character/skin.h"
#include "game/customization/customization_controller.h"
#include "game/customization/skin_item_ui.h"
#include "game/customization/skin_unlocked_controller.h"
#include "game/customization/touch_list.h"
#include "game/customization/ui_3d_panel.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/audio_controller.h"
#include "game/ui/camera_ui_3d.h"
#include "game/ui/global_canvas.h"
#include "game/ui/loading_screen.h"
#include "game/ui/panel_fade.h"
#include "game/ui/play_sound.h"
#include "game/ui/ui_message_box.h"
#include "test_world.h"

/// How a test wants the shop built.
struct ShopLayout {
  /// Skins in the catalogue (and on the preview character).
  int catalogue = game::DataManager::kSkinCount;
  /// Tiles past the 24 of the two pages, on the last page.
  int extra_tiles = 0;
  /// Pages of the swipe list (the game has one per tier: 2).
  int pages = 2;
};

/// The shop scene. Tests change the profile and the layout before `load()`.
struct ShopWorld {
  static constexpr int kTilesPerPage = 12;
  /// Centre of the swipe list, in screen pixels.
  static constexpr engine::Vec2 kListCentre{540, 1160};
  /// Canvas path of the shop panel.
  static constexpr const char* kPanelPath = "GlobalCanvas/Customization/CustomizationPanel";

  // The network first, so it outlives the scene that may still reach it.
  std::shared_ptr<engine::ads::TestAdNetwork> net = std::make_shared<engine::ads::TestAdNetwork>();
  AdNetworkScope network_scope{net};

  TestWorld w;
  ShopLayout layout;
  engine::Input& input = w.scene.service<engine::Input>();
  engine::Canvas& canvas = engine::Canvas::create(w.scene, "GlobalCanvas");
  game::GlobalCanvas& global = canvas.game_object().add_component<game::GlobalCanvas>();

  // The scene's parts, filled by the constructor.
  game::CustomizationController* shop = nullptr;
  engine::GameObject* panel = nullptr;
  game::TouchList* list = nullptr;
  std::vector<engine::GameObject*> pages;
  std::vector<game::SkinItemUI*> tiles;
  engine::Button* buy = nullptr;
  engine::Button* free_coins = nullptr;
  engine::Text* price = nullptr;
  engine::GameObject* all_unlocked = nullptr;
  engine::GameObject* reveal = nullptr;
  game::SkinUnlockedController* reveal_controller = nullptr;
  game::CoinsController* coins = nullptr;
  engine::Text* coins_text = nullptr;
  game::UIMessageBox* message_box = nullptr;
  game::LoadingScreen* loading = nullptr;
  engine::Image* loading_image = nullptr;
  game::PlayerSkinController* catalogue = nullptr;
  std::vector<engine::SpriteRef> pictures;  // by skin index
  game::UI3DPanel* preview = nullptr;
  engine::GameObject* preview_camera = nullptr;
  std::vector<engine::GameObject*> preview_skins;  // models of the preview character, by index
  std::vector<engine::GameObject*> catalogue_skins;
  game::AudioController* audio = nullptr;
  engine::AudioClipRef unlock_clip;
  game::AdManager* ads = nullptr;
  engine::GameObject* block = nullptr;

  explicit ShopWorld(ShopLayout shop_layout = {}) : layout(shop_layout) { build(); }

  /// The profile as a test wants it before the scene loads; saved, and the tier lists rebuilt.
  void set_profile(int coins_count, std::vector<int> owned, int current_skin = 0) {
    game::DataManager& data = game::DataManager::instance();
    data.user_data.coins_count = coins_count;
    data.user_data.skin_unlocked = {};
    for (int s : owned) data.user_data.skin_unlocked[static_cast<std::size_t>(s)] = true;
    data.user_data.current_skin = current_skin;
    data.save_data();
    data.load_data();
  }
  /// Every skin of tier `tier`.
  static std::vector<int> tier_skins(int tier) {
    std::vector<int> out;
    for (int i = 0; i < game::DataManager::kTierSize; ++i)
      out.push_back(tier * game::DataManager::kTierSize + i);
    return out;
  }

  /// Loads the scene (the overlay and the message box hide themselves).
  void load() { w.run_frames(1); }
  /// Loads the scene and opens the shop from the menu button; the swipe list builds itself in the
  /// frame after.
  void open() {
    load();
    tap("GlobalCanvas/Menu/Shop");
    w.run_frames(1);
  }

  /// A tap at the centre of the object at `path`, then one frame.
  void tap(const std::string& path) {
    events().tap(path);
    w.run_frames(1);
  }
  /// A tap on tile `k`.
  void tap_tile(int k) { tap(tile_path(k)); }
  /// A tap on the buy button.
  void tap_buy() { tap(std::string(kPanelPath) + "/Buy"); }
  /// A tap on the free-coins button.
  void tap_free_coins() { tap(std::string(kPanelPath) + "/FreeCoins"); }
  /// The object path of tile `k`.
  std::string tile_path(int k) const {
    const int page = k / kTilesPerPage < layout.pages ? k / kTilesPerPage : layout.pages - 1;
    return std::string(kPanelPath) + "/List/" + pages[static_cast<std::size_t>(page)]->name() +
           "/Tile_" + std::to_string(k);
  }

  /// A quick swipe of 200 px across the list (negative dx: towards the next page), then the ease.
  void swipe(float dx) {
    engine::Vec2 p = kListCentre;
    input.press(p);
    w.run_frames(1);
    for (int i = 0; i < 4; ++i) {
      p.x += dx / 4;
      input.move(p);
      w.run_frames(1);
    }
    input.release(p);
    w.run_frames(1);
    w.run_seconds(2);
  }
  void next_page() { swipe(-200); }
  void previous_page() { swipe(200); }

  /// The profile.
  static game::DataManager::UserData& profile() { return game::DataManager::instance().user_data; }
  /// Tiles whose check mark shows.
  std::vector<int> checked_tiles() const {
    std::vector<int> out;
    for (std::size_t k = 0; k < tiles.size(); ++k)
      if (tiles[k]->check_image->enabled()) out.push_back(static_cast<int>(k));
    return out;
  }
  /// Skin indices the preview character shows.
  std::vector<int> preview_shows() const { return shown(preview_skins); }
  /// Skin indices the catalogue character shows.
  std::vector<int> catalogue_shows() const { return shown(catalogue_skins); }
  /// The sound controller's effect source (channel 2), which plays the unlock sound.
  engine::AudioSource& fx_source() const {
    return *audio->game_object().get_components<engine::AudioSource>()[1];
  }
  engine::ads::TestAdNetwork::Ad& ad() {
    auto latest = net->latest();
    EXPECT_NE(latest, nullptr);
    return *latest;
  }
  engine::EventSystem& events() { return w.scene.service<engine::EventSystem>(); }
  double now() const { return w.scene.time().time_precise(); }

 private:
  static std::vector<int> shown(const std::vector<engine::GameObject*>& models) {
    std::vector<int> out;
    for (std::size_t i = 0; i < models.size(); ++i)
      if (models[i]->active_self()) out.push_back(static_cast<int>(i));
    return out;
  }

  engine::RectTransform& box(const std::string& name, engine::Rect r, engine::GameObject* parent) {
    engine::RectTransform& rt = engine::RectTransform::create(w.scene, name, &parent->transform());
    rt.set_anchors({0, 0}, {0, 0});
    rt.set_pivot({0, 0});
    rt.set_size_delta({r.width, r.height});
    rt.set_anchored_position({r.x, r.y});
    return rt;
  }
  engine::RectTransform& centred(const std::string& name, engine::Vec2 size, engine::Vec2 offset,
                                 engine::GameObject* parent) {
    engine::RectTransform& rt = engine::RectTransform::create(w.scene, name, &parent->transform());
    rt.set_size_delta(size);
    rt.set_anchored_position(offset);
    return rt;
  }
  engine::RectTransform& full(const std::string& name, engine::GameObject* parent) {
    engine::RectTransform& rt = engine::RectTransform::create(w.scene, name, &parent->transform());
    rt.stretch_to_parent();
    return rt;
  }
  engine::Button& button(const std::string& name, engine::Rect r, engine::GameObject* parent) {
    engine::GameObject& go = box(name, r, parent).game_object();
    go.add_component<engine::Image>();
    return go.add_component<engine::Button>();
  }
  static engine::AudioClipRef silence(const char* name) {
    std::vector<std::int16_t> samples(800, 0);
    return engine::AudioClip::from_samples(name, 8000, 1, samples);
  }
  engine::Image& symbol(const std::string& name, engine::GameObject& tile) {
    engine::Image& image =
        centred(name, {200, 200}, {0, 0}, &tile).game_object().add_component<engine::Image>();
    image.raycast_target = false;
    return image;
  }

  void build() {
    engine::GameObject& root = canvas.game_object();

    // The main menu's way into the shop.
    engine::GameObject& menu = full("Menu", &root).game_object();
    engine::Button& open_shop = button("Shop", {40, 40, 200, 120}, &menu);

    // The shop.
    engine::GameObject& screen = full("Customization", &root).game_object();
    shop = &screen.add_component<game::CustomizationController>();
    open_shop.on_click.add_listener(*shop, "show");

    panel = &full("CustomizationPanel", &screen).game_object();
    panel->set_active(false);  // the menu is open when the game starts
    engine::RectTransform& list_rt = centred("List", {1080, 1000}, {0, 200}, panel);
    list_rt.game_object().add_component<engine::Image>().color = engine::Color::clear();
    list = &list_rt.game_object().add_component<game::TouchList>();
    const int tile_count = layout.pages * kTilesPerPage + layout.extra_tiles;
    for (int p = 0; p < layout.pages; ++p) {
      engine::GameObject& page =
          centred("Page_" + std::to_string(p), {1000, 800}, {0, 0}, &list_rt.game_object())
              .game_object();
      pages.push_back(&page);
    }
    for (int k = 0; k < tile_count; ++k) {
      const int page = std::min(k / kTilesPerPage, layout.pages - 1);
      const int slot = k - page * kTilesPerPage;  // extra tiles take a fourth row
      const engine::Vec2 at{-330.0f + 220.0f * static_cast<float>(slot % 4),
                            220.0f - 220.0f * static_cast<float>(slot / 4)};
      engine::GameObject& tile = centred("Tile_" + std::to_string(k), {200, 200}, at,
                                         pages[static_cast<std::size_t>(page)])
                                     .game_object();
      tile.add_component<engine::Image>().color = {0.2f, 0.2f, 0.2f, 1};  // the tile's back
      engine::Button& tile_button = tile.add_component<engine::Button>();
      game::SkinItemUI& item = tile.add_component<game::SkinItemUI>();
      item.skin_image = symbol("Picture", tile);
      item.lock_image = symbol("Lock", tile);
      item.check_image = symbol("Check", tile);
      item.check_image->set_enabled(false);  // as the tile is saved in the editor
      tile_button.on_click.add_listener(item, "on_tap");
      tiles.push_back(&item);
    }

    engine::Button& buy_button = button("Buy", {390, 300, 300, 150}, panel);
    buy = &buy_button;
    price = &full("Price", &buy_button.game_object()).game_object().add_component<engine::Text>();
    price->text = "price";  // the editor's placeholder
    price->raycast_target = false;
    all_unlocked = &box("AllUnlocked", {390, 300, 300, 150}, panel).game_object();
    all_unlocked->add_component<engine::Image>();
    all_unlocked->set_active(false);
    free_coins = &button("FreeCoins", {390, 100, 300, 150}, panel);
    free_coins->on_click.add_listener(*shop, "on_free_coins_button");
    buy->on_click.add_listener(*shop, "on_buy_button");
    button("Back", {40, 1750, 200, 120}, panel).on_click.add_listener(*shop, "hide");

    // The reveal panel; its button fades it and goes back to the list.
    reveal = &full("SkinUnlocked", &screen).game_object();
    reveal->add_component<engine::Image>();
    engine::ClipPlayer& reveal_anim = game::add_panel_fade(*reveal);
    reveal_controller = &reveal->add_component<game::SkinUnlockedController>();
    reveal_controller->animation = reveal_anim;
    engine::Button& back_to_list = button("Continue", {390, 200, 300, 150}, reveal);
    back_to_list.on_click.add_listener(*reveal_controller, "hide");
    back_to_list.on_click.add_listener(*shop, "show");
    reveal->set_active(false);

    // The coin counter.
    engine::GameObject& counter = box("Coins", {700, 1800, 340, 100}, &root).game_object();
    coins = &counter.add_component<game::CoinsController>();
    coins_text = &full("CoinsText", &counter).game_object().add_component<engine::Text>();
    coins->coins_count_text = *coins_text;

    // The message box (the shop has nothing to say, and a test makes sure of it).
    engine::GameObject& message = centred("MessageBox", {800, 400}, {0, 0}, &root).game_object();
    message.add_component<engine::Image>();
    engine::ClipPlayer& message_anim = game::add_panel_fade(message);
    message_box = &message.add_component<game::UIMessageBox>();
    message_box->anim = message_anim;
    message_box->messageText =
        full("MessageText", &message).game_object().add_component<engine::Text>();

    // The loading overlay over everything, then the block screen.
    engine::GameObject& overlay = full("Loading", &root).game_object();
    loading_image = &overlay.add_component<engine::Image>();
    engine::ClipPlayer& loading_anim = game::add_panel_fade(overlay);
    loading = &overlay.add_component<game::LoadingScreen>();
    loading->anim = loading_anim;
    block = &full("BlockScreen", &root).game_object();
    block->add_component<engine::Image>();
    global.blockScreen = *block;

    // The catalogue and the preview in the world.
    engine::GameObject& catalogue_go = w.make("SkinCatalogue");
    catalogue = &catalogue_go.add_component<game::PlayerSkinController>();
    engine::GameObject& preview_go = w.make("UI3D");
    preview = &preview_go.add_component<game::UI3DPanel>();
    preview_camera = &w.make("PreviewCamera", &preview_go);
    preview->camera_ui3d = preview_camera->add_component<game::CameraUI3D>();
    engine::GameObject& character = w.make("PreviewCharacter", &preview_go);
    preview->my_skin_controller = character.add_component<game::PlayerSkinController>();
    for (int i = 0; i < layout.catalogue; ++i) {
      const float shade = static_cast<float>(i) / 24.0f;
      pictures.push_back(engine::SpriteFactory::solid(8, 8, {shade, 1 - shade, 0.5f, 1},
                                                      "skin_" + std::to_string(i)));
      game::Skin& entry =
          w.make("Skin_" + std::to_string(i), &catalogue_go).add_component<game::Skin>();
      entry.index = i;
      entry.sprite = pictures.back();
      catalogue_skins.push_back(&entry.game_object());
      game::Skin& model =
          w.make("Model_" + std::to_string(i), &character).add_component<game::Skin>();
      model.index = i;
      model.sprite = pictures.back();
      preview_skins.push_back(&model.game_object());
    }

    // Sound and ads.
    audio = &w.make("Audio").add_component<game::AudioController>();
    unlock_clip = silence("unlock");
    game::PlaySound& unlock = w.make("UnlockSound").add_component<game::PlaySound>();
    unlock.clip = unlock_clip;
    ads = &w.make("Ads").add_component<game::AdManager>();

    shop->skin_data = *catalogue;
    shop->ui3d_panel = *preview;
    shop->touch_list = *list;
    shop->go_buy_button = buy->game_object();
    shop->go_all_unlocked = *all_unlocked;
    shop->text_price = *price;
    shop->customization_panel = *panel;
    shop->skin_unlocked_panel = *reveal;
    shop->unlock_sound = unlock;
    shop->buy_button = *buy;
    reveal_controller->ui3d_panel = *preview;
  }
};

/// The shop as a test fixture.
class ShopTest : public ::testing::Test, public ShopWorld {};
