// The result screens over the race.

#include <string>

#include "content/scene_parts.h"
#include "game/character/player_skin_controller.h"
#include "game/flow/gameplay_controller.h"
#include "game/flow/level_complete_ui.h"
#include "game/flow/level_failed_ui.h"
#include "game/flow/race_standings.h"
#include "game/flow/results_table.h"
#include "game/profile/coins_counter_place.h"
#include "game/ui/play_sound.h"

namespace content::scene_parts {

using namespace scene_kit;

// A crown of discs on a band, `width` wide, its base centred `offset` below `anchor` of `parent`.
void crown(UiBuilder& ui, RectTransform& parent, Vec2 anchor, float width, Vec2 offset) {
  RectTransform& rt = ui.rect("CrownIcon", parent, anchor, {width, width * 0.62f}, offset);
  const float band = width * 0.3f;
  const float point = width * 0.3f;
  ui.image(ui.rect("Band", rt, {0.5f, 0}, {width, band}), kSun, ui.round());
  for (int i = 0; i < 3; ++i) {
    const float x = (static_cast<float>(i) - 1) * (width - point) / 2;
    const float lift = i == 1 ? width * 0.32f : width * 0.22f;
    ui.image(ui.rect("Point_" + std::to_string(i), rt, {0.5f, 0}, {point, point}, {x, lift}), kSun,
             ui.disc());
  }
  ui.image(ui.rect("Jewel", rt, {0.5f, 0}, {band * 0.5f, band * 0.5f}, {0, band * 0.25f}), kCoral,
           ui.disc());
}

namespace {

constexpr int kTableRows = 8;  // per column; two columns hold a round of 16
constexpr float kRowHeight = 54;
constexpr float kColumnWidth = 510;

// One row: place, skin icon, name, time and the qualified mark.
game::ResultsRow table_row(UiBuilder& ui, RectTransform& table, int i) {
  game::ResultsRow row;
  const float x = static_cast<float>(i / kTableRows) * kColumnWidth;
  const float y = -static_cast<float>(i % kTableRows) * kRowHeight;
  RectTransform& rt = ui.rect("Row_" + std::to_string(i), table, {0, 1},
                              {kColumnWidth - 20, kRowHeight - 6}, {x, y});
  row.row = rt.game_object();
  row.back = ui.image(rt, {1, 1, 1, 0.16f}, ui.round());
  row.place = ui.text(ui.rect("Place", rt, {0, 0.5f}, {56, 52}, {6, 0}), "", 34, kPaper);
  row.icon = ui.image(ui.rect("Icon", rt, {0, 0.5f}, {46, 46}, {66, 0}), kPaper);
  row.name = ui.text(ui.rect("Name", rt, {0, 0.5f}, {230, 52}, {122, 0}), "", 34, kPaper,
                     engine::TextAlignment::MIDDLE_LEFT);
  row.time = ui.text(ui.rect("Time", rt, {1, 0.5f}, {110, 52}, {-54, 0}), "", 32, kPaper,
                     engine::TextAlignment::MIDDLE_RIGHT);
  RectTransform& mark = ui.rect("Qualified", rt, {1, 0.5f}, {40, 40}, {-8, 0});
  ui.image(mark, kMint, ui.disc());
  ui.text(ui.full("Label", mark), "Q", 26, kInk);
  row.mark = mark.game_object();
  rt.game_object().set_active(false);
  return row;
}

// The final's podium in the table's second column: first in the middle, second left, third right.
void podium(UiBuilder& ui, RectTransform& table, game::ResultsTable& results) {
  RectTransform& rt = ui.rect("Podium", table, {0, 1}, {kColumnWidth - 20, kRowHeight * kTableRows},
                              {kColumnWidth, 0});
  results.podium_object = rt.game_object();
  const float xs[3] = {165, 10, 320};
  const float heights[3] = {190, 140, 100};
  const Color colors[3] = {kSun, kSky, kCoral};
  for (int i = 0; i < 3; ++i) {
    game::PodiumStep step;
    RectTransform& col =
        ui.rect("Step_" + std::to_string(i + 1), rt, {0, 0}, {150, 420}, {xs[i], 0});
    step.step = col.game_object();
    RectTransform& block = ui.rect("Block", col, {0.5f, 0}, {150, heights[i]});
    ui.image(block, colors[i], ui.round());
    ui.text(ui.full("Place", block), std::to_string(i + 1), 64, kInk);
    step.icon = ui.image(ui.rect("Icon", col, {0.5f, 0}, {100, 100}, {0, heights[i] + 50}), kPaper);
    step.name = ui.text(ui.rect("Name", col, {0.5f, 0}, {150, 44}, {0, heights[i] + 4}), "", 30);
    results.podium.push_back(step);
  }
  rt.game_object().set_active(false);
}

// The racers of the round in finishing order, under the headline and the reward.
void results_table(UiBuilder& ui, GameObject& result_go, GameScene& g) {
  RectTransform& table = ui.rect("Table", result_go.transform(), {0.5f, 1},
                                 {2 * kColumnWidth - 20, kRowHeight * kTableRows}, {0, -884});
  g.results_table = &table.game_object().add_component<game::ResultsTable>();
  g.results_table->standings = *g.standings;
  if (g.skin_catalogue) g.results_table->skins = *g.skin_catalogue;
  for (int i = 0; i < 2 * kTableRows; ++i) g.results_table->rows.push_back(table_row(ui, table, i));
  podium(ui, table, *g.results_table);
}

// The winner's headline and crown count: everything the winner form shows that the others do not.
// The headline stands where the other forms' title does (which a win hides).
GameObject& winner_box(UiBuilder& ui, GameObject& result_go, GameScene& g) {
  RectTransform& box = ui.full("Winner", result_go.transform());
  crown(ui, box, {0.5f, 1}, 130, {0, -180});
  ui.label("Headline", box, {0.5f, 1}, {1000, 170}, {0, -275}, "WINNER!", 120, kSun);
  // The crowns won, on the reward box's lower half beside a small crown.
  RectTransform& crowns = ui.rect("Crowns", box, {0.5f, 1}, {700, 120}, {0, -660});
  crown(ui, crowns, {0.5f, 0.5f}, 80, {-90, -6});
  g.result->text_crowns_collected =
      ui.text(ui.rect("Count", crowns, {0.5f, 0.5f}, {200, 120}, {40, 0}), "0", 80);
  return box.game_object();
}

// The round's time against the course's best, with its "new best!" highlight.
void best_line(UiBuilder& ui, GameObject& result_go, GameScene& g) {
  RectTransform& line = ui.rect("Best", result_go.transform(), {0.5f, 1}, {800, 76}, {0, -796});
  RectTransform& badge = ui.full("NewBest", line);
  ui.image(badge, {0.93f, 0.45f, 0.1f, 1}, ui.round());
  g.result->best_object = line.game_object();
  g.result->new_best_object = badge.game_object();
  g.result->text_best = ui.text(ui.full("Text", line), "", 50, kPaper);
  line.game_object().set_active(false);
}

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
      ui.rect("RewardBox", result_go.transform(), {0.5f, 1}, {800, 300}, {0, -480});
  ui.image(reward_rt, {1, 1, 1, 0.15f}, ui.round());
  GameObject& title_box = title_rt.game_object();
  GameObject& round_box = round_rt.game_object();
  GameObject& reward_box = reward_rt.game_object();
  g.result->text_coins_collected =
      ui.label("Coins", reward_box.transform(), {0.5f, 1}, {700, 120}, {0, -20}, "0", 90, kSun);
  GameObject& winner = winner_box(ui, result_go, g);
  best_line(ui, result_go, g);
  const game::RoundTable& table = g.match->round_table;
  g.result->win_crowns = table.win_crowns;
  g.result->ad_multiplier = table.ad_multiplier;
  const std::string ad_label = "x" + std::to_string(table.ad_multiplier) + " COINS";
  g.result->collect_button =
      ui.button("Collect", result_go.transform(), {0.5f, 0}, {620, 170}, {0, 420}, ad_label, kMint);
  g.result->close_button =
      ui.button("Close", result_go.transform(), {0.5f, 0}, {420, 150}, {0, 200}, "OK", kPaper);
  g.result->next_button =
      ui.button("Next", result_go.transform(), {0.5f, 0}, {620, 190}, {0, 260}, "NEXT ROUND", kSun);
  results_table(ui, result_go, g);
  g.result->collect_button->on_click.add_listener(*g.result, &game::LevelCompleteUI::on_collect_ad);
  g.result->close_button->on_click.add_listener(*g.result, &game::LevelCompleteUI::on_close_button);
  g.result->next_button->on_click.add_listener(*g.result, &game::LevelCompleteUI::on_next_button);
  g.result->crown_object = winner;
  g.result->title_object = title_box;
  g.result->round_object = round_box;
  g.result->reward_object = reward_box;
  g.result->lost_sound = sound(s, result_go.transform(), "LostSound", "lose");
  g.result->win_sound = sound(s, result_go.transform(), "WinSound", "win");
  g.result->win_sound2 = sound(s, result_go.transform(), "WinSound2", "coins_gain", true);
  result_go.set_active(false);
  // The race's lives hold the top-right corner: on the race's screens (the counter shows on the
  // results and while watching) the coin counter stands in the top-left one, a gap short of the
  // count of finishes in the middle of the top bar.
  gameplay_ui.add_component<game::CoinsCounterPlace>().offset = {20, -40};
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
