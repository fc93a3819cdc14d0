// The main menu over the 3D preview, and the stats panel it opens.

#include <string>

#include "content/scene_parts.h"
#include "game/customization/ui_3d_panel.h"
#include "game/flow/main_menu_controller.h"
#include "game/profile/personal_bests.h"
#include "game/profile/stats_panel.h"
#include "game/ui/panel_fade.h"
#include "game/ui/resize_canvas_to_safe_size.h"

namespace content::scene_parts {

using namespace scene_kit;

namespace {

// The distance from one line to the next; the row itself is 4 units shorter (72), which leaves a
// gap between lines.
constexpr float kStatsRowHeight = 76;

// One line of the stats card: a caption on the left, a value on the right, on a light band every
// other line so the eye keeps to its line.
engine::Text& stats_line(UiBuilder& ui, RectTransform& card, const std::string& name, float y,
                         bool banded, engine::Text** caption = nullptr) {
  // Anchor and pivot are both the top centre, so `y` is the row's top edge and gets more negative
  // down the card.
  RectTransform& row = ui.rect(name, card, {0.5f, 1}, {780, kStatsRowHeight - 4}, {0, y});
  if (banded) ui.image(row, {0.92f, 0.92f, 0.96f, 1}, ui.round());
  engine::Text& label = ui.text(ui.rect("Caption", row, {0, 0.5f}, {560, 70}, {24, 0}), name, 46,
                                kInk, engine::TextAlignment::MIDDLE_LEFT);
  if (caption) *caption = &label;
  return ui.text(ui.rect("Value", row, {1, 0.5f}, {200, 70}, {-24, 0}), "0", 46, kInk,
                 engine::TextAlignment::MIDDLE_RIGHT);
}

}  // namespace

// `g.preview` must be set before this runs, since it is dereferenced here. The buttons are only
// stored in `g`, without click actions; `stats_panel` adds the one for STATS and so has to run
// later.
void main_menu_screen(UiBuilder& ui, engine::Transform& root, GameScene& g) {
  GameObject& menu = ui.panel("MainMenu", root);
  menu.add_component<game::ResizeCanvasToSafeSize>();
  g.main_menu = &menu.add_component<game::MainMenuController>();
  g.main_menu->ui3dpanel = *g.preview;
  ui.label("Title", menu.transform(), {0.5f, 1}, {1000, 220}, {0, -200}, "Round Rush", 140, kInk);
  ui.label("Tagline", menu.transform(), {0.5f, 1}, {1000, 100}, {0, -400}, "Last one standing wins",
           54, kInk);
  g.play_button =
      &ui.button("Play", menu.transform(), {0.5f, 0}, {620, 200}, {0, 200}, "PLAY", kSun);
  // Three 300-wide buttons set 330 apart leave gaps of 30 and span 960 of the 1080 reference
  // width. At 440 they clear PLAY, whose top edge is at 200 + 200 = 400.
  g.customization_button =
      &ui.button("Customize", menu.transform(), {0.5f, 0}, {300, 150}, {-330, 440}, "SKINS", kMint);
  g.stats_button =
      &ui.button("Stats", menu.transform(), {0.5f, 0}, {300, 150}, {0, 440}, "STATS", kPaper);
  g.options_button =
      &ui.button("Options", menu.transform(), {0.5f, 0}, {300, 150}, {330, 440}, "OPTIONS", kSky);
}

void stats_panel(Scene& s, UiBuilder& ui, engine::Transform& root,
                 const std::vector<CourseSettings>& courses, GameScene& g) {
  // The keeper of the stats, awake for the whole game; the bests are kept by the courses' names.
  g.personal_bests = &s.create_object("PersonalBests").add_component<game::PersonalBests>();
  // Same order as the panel's course rows below, so an index means the same course in both lists.
  for (const CourseSettings& c : courses) g.personal_bests->course_names.push_back(c.name);

  GameObject& panel_go = ui.panel("StatsPanel", root, true);
  g.stats_panel = &panel_go.add_component<game::StatsPanel>();
  g.stats_panel->animation = game::add_panel_fade(panel_go);
  // The 6 is the five counters plus the "Best times" heading. With 4 courses that makes 10 rows
  // and a card 380 + 760 = 1140 tall: the last row ends 930 down and CLOSE starts at 955. A
  // further fixed line must raise the 6, or the rows run into the button.
  const float rows = 6 + static_cast<float>(courses.size());
  const float card_height = 380 + rows * kStatsRowHeight;
  RectTransform& card = ui.rect("Card", panel_go.transform(), {0.5f, 0.5f}, {900, card_height});
  ui.image(card, kPaper, ui.round());
  ui.label("Title", card, {0.5f, 1}, {800, 130}, {0, -25}, "Stats", 90, kInk);
  float y = -160;
  int line = 0;
  auto next = [&](const std::string& name) -> engine::Text& {
    engine::Text& value = stats_line(ui, card, name, y, line++ % 2 == 0);
    y -= kStatsRowHeight;
    return value;
  };
  g.stats_panel->text_matches = next("Matches played");
  g.stats_panel->text_wins = next("Wins");
  // The order sets the index: 0 is round 2, 2 is the final.
  for (const char* reached : {"Reached round 2", "Reached round 3", "Reached the final"})
    g.stats_panel->text_rounds.emplace_back(next(reached));
  ui.label("BestTimes", card, {0.5f, 1}, {780, kStatsRowHeight}, {0, y - 10}, "Best times", 56,
           kInk);
  y -= kStatsRowHeight + 10;
  // Restarted so that the first course gets a band; counting on from the five lines above would
  // leave it plain.
  line = 0;
  for (std::size_t i = 0; i < courses.size(); ++i) {
    game::StatsCourseRow row;
    engine::Text* caption = nullptr;
    // This call also sets `caption`, so it must come before the two uses below. The caption starts
    // out as the object's name, such as "Course_0".
    row.time = stats_line(ui, card, "Course_" + std::to_string(i), y, line++ % 2 == 0, &caption);
    row.name = *caption;
    // The caption's parent is the whole line, with its band and value.
    row.row = caption->game_object().transform().parent()->game_object();
    y -= kStatsRowHeight;
    g.stats_panel->courses.push_back(row);
  }
  ui.button("Close", card, {0.5f, 0}, {400, 140}, {0, 45}, "CLOSE", kSun)
      .on_click.add_listener(*g.stats_panel, &game::StatsPanel::hide);
  g.stats_button->on_click.add_listener(*g.stats_panel, &game::StatsPanel::show);
  panel_go.set_active(false);
}

}  // namespace content::scene_parts
