/*
 * Fills the result rows and the podium from the race standings. Enabling the object refreshes the
 * table unless it is held. A refresh takes one finishing order, and both the rows and the podium
 * steps index it by position. Each widget reference is tested before use, so a layout may leave
 * some out.
 */
#include "game/flow/results_table.h"

#include <cstdio>

#include "game/character/player_skin_controller.h"
#include "game/character/skin.h"
#include "game/flow/race_standings.h"

namespace game {

namespace {

engine::SpriteRef skin_picture(const PlayerSkinController* skins, int index) {
  if (!skins || index < 0 || index >= static_cast<int>(skins->skins.size())) return nullptr;
  const auto& skin = skins->skins[static_cast<std::size_t>(index)];
  return skin ? skin->sprite : nullptr;
}

}  // namespace

std::string ResultsTable::format_time(float seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(seconds));
  return buf;
}

void ResultsTable::on_enable() {
  if (!held_) refresh();
}

void ResultsTable::refresh() {
  // Must run before by_finish(): it can rebuild the racer list, and the order holds pointers into
  // that list.
  if (standings) standings->catch_up();
  const std::vector<const RacerRecord*> order =
      standings ? standings->by_finish() : std::vector<const RacerRecord*>{};
  const int slots = standings ? standings->slots() : 0;
  int finishers = 0;
  for (const RacerRecord* r : order) finishers += r->place > 0 ? 1 : 0;
  // A bot still on the course while slots are left can still go through: it is not out yet. The
  // player's race is over once its result is shown.
  const bool slots_left = finishers < slots;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ResultsRow& row = rows[i];
    const bool used = i < order.size();
    if (row.row) row.row->set_active(used);
    if (!used) continue;
    const RacerRecord& r = *order[i];
    const bool finished = r.place > 0;
    if (row.back) row.back->color = r.is_player ? player_color : row_color;
    if (row.place) row.place->text = finished ? std::to_string(r.place) : "-";
    if (row.icon) row.icon->sprite = skin_picture(skins.get(), r.skin);
    if (row.name) row.name->text = r.name;
    // With 12 slots and 9 finishers a running bot reads "racing"; at 12 finishers it reads "out".
    if (row.time)
      row.time->text = finished                                  ? format_time(r.finish_time)
                       : !r.is_player && r.running && slots_left ? "racing"
                                                                 : "out";
    // With 8 slots, a ninth finisher keeps its place and time but gets no mark.
    if (row.mark) row.mark->set_active(finished && r.place <= slots);
  }
  // The final (one slot, several racers) ends on a podium.
  const bool final_round = slots == 1 && order.size() > 1;
  if (podium_object) podium_object->set_active(final_round);
  for (std::size_t i = 0; i < podium.size(); ++i) {
    PodiumStep& step = podium[i];
    // Steps follow the order, not the places: with one finisher, the second step shows the
    // unfinished racer nearest the finish.
    const bool used = final_round && i < order.size();
    if (step.step) step.step->set_active(used);
    if (!used) continue;
    if (step.icon) step.icon->sprite = skin_picture(skins.get(), order[i]->skin);
    if (step.name) step.name->text = order[i]->name;
  }
}

}  // namespace game
