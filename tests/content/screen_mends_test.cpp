// The screens as drawn in the built game scene: texts clear of what used to cover them, the
// winner's headline, no ad offered to triple nothing, owned skin tiles without a lock mark, the
// new-skin reveal undimmed with WEAR and a way back by Escape, and RESET LEVEL asking first.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/cameras.h"
#include "engine/ui/draw_item.h"
#include "engine/ui/ui_system.h"
#include "game/customization/customization_controller.h"
#include "game/customization/skin_item_ui.h"
#include "game/customization/skin_unlocked_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/profile/coins_controller.h"
#include "game/profile/data_manager.h"
#include "game/ui/options_ui.h"
#include "game_fixture.h"

namespace {

using engine::DrawItem;
using engine::Rect;
using game::DataManager;
using game::GameState;
using UI = game::LevelCompleteUI::UI_TYPE;

/// Whether two rectangles overlap or come within `gap` pixels of each other (touching counts).
bool overlap(const Rect& a, const Rect& b, float gap = 8) {
  return a.x < b.x_max() + gap && b.x < a.x_max() + gap && a.y < b.y_max() + gap &&
         b.y < a.y_max() + gap;
}

std::string str(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
         " x " + std::to_string(r.height) + ")";
}

/// The built game scene on a screen of the given size, with the keys of a desktop.
struct Screens : GameFixture {
  explicit Screens(int width = 1080, int height = 1920) {
    w.scene.service<engine::Screen>().set_size(width, height);
    DataManager::instance().user_data.tuto_done = true;
    build();
    w.run_seconds(1.2f);
  }

  const std::vector<DrawItem>& drawn() {
    w.scene.service<engine::UISystem>().build_draw_list();
    return w.scene.service<engine::UISystem>().draw_list();
  }
  /// Screen bounds of everything drawn for the object at `path` and below it.
  Rect bounds(const std::string& path) {
    engine::GameObject* go = w.scene.find(path);
    EXPECT_NE(go, nullptr) << path;
    Rect out;
    bool any = false;
    for (const DrawItem& d : drawn()) {
      bool under = false;
      for (engine::Transform* t = d.object ? &d.object->transform() : nullptr; t; t = t->parent())
        if (&t->game_object() == go) under = true;
      if (!under || d.color.a < 0.01f) continue;
      if (!any) {
        out = d.rect;
        any = true;
        continue;
      }
      const float x = std::min(out.x, d.rect.x), y = std::min(out.y, d.rect.y);
      out = {x, y, std::max(out.x_max(), d.rect.x_max()) - x,
             std::max(out.y_max(), d.rect.y_max()) - y};
    }
    EXPECT_TRUE(any) << "nothing drawn for " << path;
    return out;
  }
  /// Buys a skin of the first tier and waits for its reveal.
  void buy_and_reveal() {
    tap("GlobalCanvas/MainMenu/Customize");
    w.run_seconds(0.5f);
    tap("GlobalCanvas/Customization/CustomizationPanel/Buy");
    w.run_seconds(game::CustomizationController::kRevealDelay + 0.5f);
    ASSERT_TRUE(g.reveal->game_object().active_self());
  }
};

}  // namespace

TEST(ScreenLayout, TextsStandClearOfWhatUsedToCoverThem) {
  struct Pair {
    const char* a;
    const char* b;
  };
  struct Case {
    const char* label;
    int width, height;
    std::function<void(Screens&)> go;
    std::vector<Pair> apart;
  } cases[] = {
      {"matchmaking",
       1080,
       1920,
       [](Screens& s) {
         s.tap("GlobalCanvas/MainMenu/Play");
         s.w.run_seconds(2);
       },
       {{"GlobalCanvas/GameplayUI/Matchmaking/Title",
         "GlobalCanvas/GameplayUI/LevelPanel/RoundName"},
        {"GlobalCanvas/GameplayUI/Matchmaking/Title",
         "GlobalCanvas/GameplayUI/LevelPanel/Progress"}}},
      {"skin screen",
       1080,
       1920,
       [](Screens& s) {
         s.tap("GlobalCanvas/MainMenu/Customize");
         s.w.run_seconds(1);
       },
       {{"GlobalCanvas/Customization/CustomizationPanel/Title", "GlobalCanvas/Coins"},
        {"GlobalCanvas/Customization/CustomizationPanel/Title",
         "GlobalCanvas/Customization/CustomizationPanel/Back"}}},
      {"skin screen, landscape",
       1920,
       1080,
       [](Screens& s) {
         s.tap("GlobalCanvas/MainMenu/Customize");
         s.w.run_seconds(1);
       },
       {{"GlobalCanvas/Customization/CustomizationPanel/Title", "GlobalCanvas/Coins"}}},
      {"options",
       1080,
       1920,
       [](Screens& s) {
         s.tap("GlobalCanvas/MainMenu/Options");
         s.w.run_seconds(1);
       },
       {{"GlobalCanvas/OptionsPanel/Card/Reset", "GlobalCanvas/OptionsPanel/Card/Vibration"},
        {"GlobalCanvas/OptionsPanel/Card/Reset", "GlobalCanvas/OptionsPanel/Card/Effects"},
        {"GlobalCanvas/OptionsPanel/Card/Reset", "GlobalCanvas/OptionsPanel/Card/Close"}}},
      {"result screen",
       1080,
       1920,
       [](Screens& s) {
         s.start_match();
         s.g.result->show(100, UI::LOST);
         s.w.run_frames(2);
       },
       {{"GlobalCanvas/Coins", "GlobalCanvas/GameplayUI/Lives"},
        {"GlobalCanvas/GameplayUI/Result/Best", "GlobalCanvas/GameplayUI/Result/Table"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Screens s(c.width, c.height);
    c.go(s);
    for (const Pair& p : c.apart) {
      // The best line is laid out even while hidden: show it to measure it.
      if (std::string(p.a).find("/Best") != std::string::npos) {
        s.g.result->best_object->set_active(true);
        s.g.result->new_best_object->set_active(true);
        s.g.result->text_best->text = "Time 99.99   new best!";
      }
      const Rect a = s.bounds(p.a), b = s.bounds(p.b);
      EXPECT_FALSE(overlap(a, b)) << p.a << " " << str(a) << " touches " << p.b << " " << str(b);
    }
  }
}

TEST(ScreenLayout, TheResultScreensPillsStandApartOnEveryShapeOfScreen) {
  // The coin counter (top left on the race's screens) and the count of finishes (top middle)
  // touched on an upright phone; the lives (top right) stand beside the count too.
  struct Shape {
    int width, height;
  } shapes[] = {{1080, 1920}, {540, 960}, {1080, 2400}, {1536, 2048}, {1920, 1080}, {720, 1280}};
  for (const Shape& sh : shapes) {
    SCOPED_TRACE(std::to_string(sh.width) + " x " + std::to_string(sh.height));
    Screens s(sh.width, sh.height);
    s.start_match();
    s.g.result->show(100, UI::LOST);
    s.w.run_frames(2);
    const Rect coins = s.bounds("GlobalCanvas/Coins");
    const Rect count = s.bounds("GlobalCanvas/GameplayUI/WinnersBack");
    const Rect lives = s.bounds("GlobalCanvas/GameplayUI/Lives");
    // 8 pixels of an upright 1080-wide screen, in this screen's pixels.
    const float gap = 8 * std::min(static_cast<float>(sh.width) / 1080.0f,
                                   static_cast<float>(sh.height) / 1920.0f);
    EXPECT_FALSE(overlap(coins, count, gap)) << str(coins) << " touches " << str(count);
    EXPECT_FALSE(overlap(count, lives, gap)) << str(count) << " touches " << str(lives);
    EXPECT_GE(coins.x, 0.0f) << str(coins) << " runs off the screen";
  }
}

TEST(ScreenLayout, TheCoinCountersNumbersStandBesideTheirIconsInsideThePill) {
  // Five digits of coins and three of crowns, each beside its own icon (the crowns had no icon: a
  // bare yellow number), none over another, all inside the pill, on the menu and over a result.
  for (const bool result : {false, true}) {
    SCOPED_TRACE(result ? "result screen" : "main menu");
    Screens s(540, 960);
    if (result) {
      s.start_match();
      s.g.result->show(100, UI::LOST);
    }
    s.g.coins->coins_count_text->text = "99999";
    s.g.coins->crown_count_text->text = "999";
    s.w.run_frames(2);
    engine::Transform& counter = s.g.coins->game_object().transform();
    const Rect pill = counter.game_object().get_component<engine::RectTransform>()->screen_rect();
    const std::string at = counter.path() + "/";
    const std::string parts[] = {at + "Coin_Icon", at + "CoinsText", at + "CrownIcon",
                                 at + "CrownsText"};
    std::vector<Rect> rects;
    for (const std::string& path : parts) rects.push_back(s.bounds(path));
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_GE(rects[i].x, pill.x) << parts[i] << " " << str(rects[i]);
      EXPECT_LE(rects[i].x_max(), pill.x_max()) << parts[i] << " " << str(rects[i]);
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(overlap(rects[i], rects[j], 2))
            << parts[i] << " " << str(rects[i]) << " over " << parts[j] << " " << str(rects[j]);
    }
  }
}

/// Relative luminance of a colour (sRGB channels taken as they are: enough to rank contrast).
float luminance(const engine::Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

TEST(ScreenLayout, TextsReadAgainstTheDarkBackingDrawnUnderThem) {
  // Each text must be drawn after (over) its backing, on it, and far brighter than it: the round's
  // name used to lie under the matchmaking screen's shade in dark ink, and the race's count of
  // finishes was white on a pale sky.
  struct Case {
    const char* label;
    std::function<void(Screens&)> go;
    const char* text;
    const char* backing;
  } cases[] = {
      {"matchmaking",
       [](Screens& s) {
         s.tap("GlobalCanvas/MainMenu/Play");
         s.w.run_seconds(2);
       },
       "GlobalCanvas/GameplayUI/LevelPanel/RoundName", "GlobalCanvas/GameplayUI/Matchmaking"},
      {"race", [](Screens& s) { s.start_match(); }, "GlobalCanvas/GameplayUI/Winners",
       "GlobalCanvas/GameplayUI/WinnersBack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Screens s;
    c.go(s);
    const DrawItem* text = nullptr;
    const DrawItem* backing = nullptr;
    for (const DrawItem& d : s.drawn()) {
      if (!d.object) continue;
      if (d.object.get() == s.w.scene.find(c.text) && d.kind == DrawItem::Kind::TEXT) text = &d;
      if (d.object.get() == s.w.scene.find(c.backing) && d.kind == DrawItem::Kind::IMAGE)
        backing = &d;
    }
    ASSERT_NE(text, nullptr) << c.text << " is not drawn";
    ASSERT_NE(backing, nullptr) << c.backing << " is not drawn";
    EXPECT_GT(text->order, backing->order) << c.text << " is drawn under " << c.backing;
    EXPECT_TRUE(overlap(text->rect, backing->rect, 0))
        << str(text->rect) << " " << str(backing->rect);
    EXPECT_GT(backing->color.a, 0.4f);
    EXPECT_GT(luminance(text->color), luminance(backing->color) + 0.6f);
  }
}

TEST(ScreenLayout, TheSkinScreensPreviewCharacterStandsClearOfItsTitleAndList) {
  // The preview character stands clear of the title on a wide screen and above the list of skins
  // on an upright one: its feet used to touch the list's "Classic - 250" line on a phone.
  struct Case {
    int width, height;
    std::vector<const char*> clear_of;
  } cases[] = {
      {1920, 1080, {"GlobalCanvas/Customization/CustomizationPanel/Title"}},
      {1080, 1920, {"GlobalCanvas/Customization/CustomizationPanel/List/Page_0"}},
      {1080, 2400, {"GlobalCanvas/Customization/CustomizationPanel/List/Page_0"}},
      {1536, 2048, {"GlobalCanvas/Customization/CustomizationPanel/List/Page_0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Screens s(c.width, c.height);
    s.tap("GlobalCanvas/MainMenu/Customize");
    s.w.run_seconds(1);
    const engine::Camera* cam = s.w.scene.service<engine::Cameras>().drawn_last();
    ASSERT_NE(cam, nullptr);
    engine::GameObject* preview = s.w.scene.find("UI3D/PreviewCharacter");
    ASSERT_NE(preview, nullptr);
    // The character's outline: a capsule about 1.4 wide and 2 tall standing on its feet.
    const engine::Vec3 base = preview->transform().position() + engine::Vec3{0, -1, 0};
    Rect body;
    bool first = true;
    for (float x : {-0.8f, 0.8f})
      for (float y : {0.0f, 2.2f}) {
        const engine::Vec3 p = cam->world_to_screen_point(base + engine::Vec3{x, y, 0});
        const float sy = p.y;  // the same screen pixels as the UI's rectangles
        if (first) {
          body = {p.x, sy, 0, 0};
          first = false;
        }
        const float x0 = std::min(body.x, p.x), y0 = std::min(body.y, sy);
        body = {x0, y0, std::max(body.x_max(), p.x) - x0, std::max(body.y_max(), sy) - y0};
      }
    for (const char* path : c.clear_of) {
      const Rect r = s.bounds(path);
      EXPECT_FALSE(overlap(r, body, 0)) << path << " " << str(r) << ", character " << str(body);
    }
  }
}

TEST(ResultScreen, TheWinnerFormHasItsHeadlineAndNoAdIsOfferedOnNothing) {
  struct Case {
    const char* label;
    UI form;
    int coins;
    bool ad_offered;
    const char* headline;  // the drawn headline
  } cases[] = {
      {"won", UI::WIN, 500, true, "WINNER!"},
      {"lost with a reward", UI::LOST, 25, true, "DISQUALIFIED!"},
      {"left the tutorial: nothing to triple", UI::LOST, 0, false, "DISQUALIFIED!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Screens s;
    s.start_match();
    s.g.result->show(c.coins, c.form);
    s.w.run_frames(2);
    EXPECT_EQ(s.g.result->collect_button->game_object().active_in_hierarchy(), c.ad_offered);
    EXPECT_TRUE(s.g.result->close_button->game_object().active_in_hierarchy());
    int headlines = 0;
    for (const DrawItem& d : s.drawn())
      if (d.kind == DrawItem::Kind::TEXT && d.text == c.headline && d.color.a > 0.5f) ++headlines;
    EXPECT_EQ(headlines, 1) << c.headline << " is drawn once";
    if (c.form == UI::WIN) {
      EXPECT_FALSE(s.g.result->title_object->active_self()) << "a win hides the title";
      EXPECT_TRUE(s.g.result->crown_object->active_self());
    }
    // Collected as offered, the reward is paid (0 is paid as 0) and the menu comes back.
    const int coins_before = DataManager::instance().user_data.coins_count;
    s.tap("GlobalCanvas/GameplayUI/Result/Close");
    EXPECT_EQ(DataManager::instance().user_data.coins_count, coins_before + c.coins);
  }
}

TEST(SkinScreen, OwnedTilesShowNoTraceOfTheirLock) {
  Screens s;
  s.tap("GlobalCanvas/MainMenu/Customize");
  s.w.run_seconds(1);
  const std::vector<engine::Ref<game::SkinItemUI>>& tiles = s.g.customization->get_skin_items();
  ASSERT_FALSE(tiles.empty());
  int owned_marks = 0, locked_marks = 0;
  for (const DrawItem& d : s.drawn()) {
    if (d.kind != DrawItem::Kind::TEXT || d.text != "?" || d.color.a < 0.01f) continue;
    for (const auto& tile : tiles) {
      if (!tile || !tile->skin) continue;
      for (engine::Transform* t = &d.object->transform(); t; t = t->parent())
        if (&t->game_object() == &tile->game_object()) {
          const bool owned =
              DataManager::instance()
                  .user_data.skin_unlocked[static_cast<std::size_t>(tile->skin->index)];
          ++(owned ? owned_marks : locked_marks);
        }
    }
  }
  EXPECT_EQ(owned_marks, 0) << "a \"?\" drawn on an owned tile";
  EXPECT_GT(locked_marks, 0) << "locked tiles keep theirs";
}

TEST(SkinReveal, TheNewSkinIsShownUndimmedAndEachWayOutKeepsOrWearsIt) {
  struct Case {
    const char* label;
    std::function<void(Screens&)> leave;
    bool worn;
  } cases[] = {
      {"NICE!", [](Screens& s) { s.tap("GlobalCanvas/Customization/SkinUnlocked/Continue"); },
       false},
      {"BACK", [](Screens& s) { s.tap("GlobalCanvas/Customization/SkinUnlocked/Back"); }, false},
      {"Escape", [](Screens& s) { s.key(engine::Key::ESCAPE); }, false},
      {"WEAR", [](Screens& s) { s.tap("GlobalCanvas/Customization/SkinUnlocked/Wear"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Screens s;
    const int worn_before = DataManager::instance().user_data.current_skin;
    s.buy_and_reveal();
    const int bought = s.g.customization->get_last_unlocked_index();
    ASSERT_NE(bought, worn_before);
    EXPECT_EQ(DataManager::instance().user_data.current_skin, worn_before)
        << "the purchase leaves the worn skin as it is";

    // Nothing of the UI lies over the revealed character with any colour.
    const engine::Camera* cam = s.w.scene.service<engine::Cameras>().drawn_last();
    ASSERT_NE(cam, nullptr);
    const engine::Vec3 p =
        cam->world_to_screen_point(s.w.scene.find("UI3D/PreviewCharacter")->transform().position());
    const engine::Vec2 centre{p.x, p.y};
    for (const DrawItem& d : s.drawn())
      if (d.kind == DrawItem::Kind::IMAGE && d.rect.contains(centre)) {
        EXPECT_LT(d.color.a, 0.01f) << d.object->name() << " dims the new skin";
      }

    c.leave(s);
    s.w.run_seconds(0.5f);
    EXPECT_FALSE(s.g.reveal->game_object().active_self()) << "the reveal is closed";
    EXPECT_TRUE(s.g.customization->customization_panel->active_self()) << "back on the list";
    const int worn = c.worn ? bought : worn_before;
    EXPECT_EQ(DataManager::instance().user_data.current_skin, worn);
    EXPECT_EQ(DataManager::instance().stored_user_data().value().current_skin, worn) << "saved";
    const auto& tiles = s.g.customization->get_skin_items();
    EXPECT_TRUE(tiles[static_cast<std::size_t>(worn)]->check_image->enabled());
    EXPECT_EQ(tiles[static_cast<std::size_t>(bought)]->check_image->enabled(), c.worn);
  }
}

TEST(OptionsReset, RESETLEVELAsksFirstAndOnlyTheLevelNumberChanges) {
  Screens s;
  DataManager::instance().set_level(7);
  DataManager::instance().set_sound_vibration(true, true);
  s.tap("GlobalCanvas/MainMenu/Options");
  s.w.run_seconds(0.5f);
  engine::Transform* prompt_t = s.g.options->game_object().transform().find_child("ResetPrompt");
  ASSERT_NE(prompt_t, nullptr);
  engine::GameObject* prompt = &prompt_t->game_object();
  ASSERT_NE(prompt, nullptr);
  const auto unchanged = [&](int level) {
    const DataManager::UserData stored = DataManager::instance().stored_user_data().value();
    EXPECT_EQ(stored.current_level, level);
    EXPECT_TRUE(stored.vibration_on) << "the vibration row is not touched";
    EXPECT_TRUE(stored.sound_on);
    EXPECT_TRUE(s.g.options->toggle_vibration->is_on);
  };

  // Asked, then cancelled by the button and by Escape: nothing changes.
  for (const char* how : {"cancel", "escape"}) {
    s.tap("GlobalCanvas/OptionsPanel/Card/Reset");
    ASSERT_TRUE(prompt->active_self()) << how << ": it asks first";
    unchanged(7);
    if (std::string(how) == "cancel")
      s.tap("GlobalCanvas/OptionsPanel/ResetPrompt/Card/Close");
    else
      s.key(engine::Key::ESCAPE);
    EXPECT_FALSE(prompt->active_self()) << how;
    EXPECT_TRUE(s.g.options->game_object().active_self()) << how << ": the options stay open";
    unchanged(7);
  }

  // Confirmed: the level number goes back to 0 and nothing else.
  s.tap("GlobalCanvas/OptionsPanel/Card/Reset");
  s.tap("GlobalCanvas/OptionsPanel/ResetPrompt/Card/Reset");
  EXPECT_FALSE(prompt->active_self());
  unchanged(0);
}
