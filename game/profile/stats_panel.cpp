#include "game/profile/stats_panel.h"

#include <string>

#include "game/profile/personal_bests.h"
#include "game/ui/global_canvas.h"
#include "game/ui/panel_fade.h"

namespace game {

namespace {

void set_text(const engine::Ref<engine::Text>& label, const std::string& value) {
  if (label) label->text = value;
}

}  // namespace

void StatsPanel::show() {
  refresh();
  game_object().set_active(true);
}

void StatsPanel::hide() {
  if (GlobalCanvas::instance) GlobalCanvas::instance->coverScreen(true);
  // A clip that cannot play (the panel already hidden, or no clip player) would never end, and the
  // block screen would stay up over the whole game: finish the hide at once instead.
  if (!animation || !animation->play(kFadeoutClipName)) fadeout_ended();
}

void StatsPanel::fadeout_ended() {
  if (GlobalCanvas::instance) GlobalCanvas::instance->coverScreen(false);
  game_object().set_active(false);
}

void StatsPanel::refresh() {
  const PersonalBests* keeper = PersonalBests::instance.get();
  const PlayerStats none;
  const PlayerStats& stats = keeper ? keeper->stats() : none;
  set_text(text_matches, std::to_string(stats.matches_played));
  set_text(text_wins, std::to_string(stats.wins));
  for (std::size_t i = 0; i < text_rounds.size(); ++i) {
    const std::size_t round = i + 1;  // every match reached the first round
    set_text(text_rounds[i], round < stats.rounds_reached.size()
                                 ? std::to_string(stats.rounds_reached[round])
                                 : std::string("0"));
  }
  for (std::size_t i = 0; i < courses.size(); ++i) {
    const StatsCourseRow& row = courses[i];
    const std::string name = keeper ? keeper->course_name(static_cast<int>(i)) : std::string();
    if (row.row) row.row->set_active(!name.empty());
    set_text(row.name, name);
    const std::optional<int> best = stats.best(name);
    set_text(row.time, best ? PlayerStats::format(*best) : "-");
  }
}

const engine::MethodTable& StatsPanel::methods() const {
  static const auto table = engine::MethodTable::of<StatsPanel>(
      Behaviour::methods(), {{"show", &StatsPanel::show},
                             {"hide", &StatsPanel::hide},
                             {"fadeout_ended", &StatsPanel::fadeout_ended},
                             {"refresh", &StatsPanel::refresh}});
  return table;
}

}  // namespace game
