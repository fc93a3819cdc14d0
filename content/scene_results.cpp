// The result screens over the race.

#include "content/scene_parts.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/level_failed_ui.h"
#include "game/ui/play_sound.h"

namespace content::scene_parts {

using namespace scene_kit;

namespace {

// Qualified / eliminated / winner: the headline, the round, the reward box and its buttons.
void level_complete_screen(Scene& s, UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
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
  g.result->collect_button->on_click.add_listener(*g.result, &game::LevelCompleteUI::on_collect_ad);
  g.result->close_button->on_click.add_listener(*g.result, &game::LevelCompleteUI::on_close_button);
  g.result->next_button->on_click.add_listener(*g.result, &game::LevelCompleteUI::on_next_button);
  g.result->crown_object = crown_box;
  g.result->title_object = title_box;
  g.result->round_object = round_box;
  g.result->reward_object = reward_box;
  g.result->lost_sound = sound(s, result_go.transform(), "LostSound", "lose");
  g.result->win_sound = sound(s, result_go.transform(), "WinSound", "win");
  g.result->win_sound2 = sound(s, result_go.transform(), "WinSound2", "coins_gain", true);
  result_go.set_active(false);
}

// Knocked out: the headline and CONTINUE.
void level_failed_screen(Scene& s, UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
  GameObject& failed_go = ui.panel("Failed", gameplay_ui.transform(), true);
  g.failed = &failed_go.add_component<game::LevelFailedUI>();
  ui.label("Title", failed_go.transform(), {0.5f, 0.5f}, {1000, 200}, {0, 200}, "Knocked out!", 120,
           kCoral);
  g.failed->loast_sound = sound(s, failed_go.transform(), "FailedSound", "lose", true);
  ui.button("Continue", failed_go.transform(), {0.5f, 0}, {560, 180}, {0, 300}, "CONTINUE", kSun)
      .on_click.add_listener(*g.failed, &game::LevelFailedUI::on_continue);
  failed_go.set_active(false);
}

}  // namespace

void result_screens(Scene& s, UiBuilder& ui, GameObject& gameplay_ui, GameScene& g) {
  level_complete_screen(s, ui, gameplay_ui, g);
  level_failed_screen(s, ui, gameplay_ui, g);
}

}  // namespace content::scene_parts
