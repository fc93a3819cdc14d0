/*
 * Turns the end of a round into changes of the stats in memory, looking courses up by name, and
 * writes to the store at most once per report, after awake has loaded what was kept.
 */
#include "game/profile/personal_bests.h"

#include "engine/storage/storage.h"

namespace game {

void PersonalBests::awake() {
  instance = this;
  stats_ = PlayerStats::load(engine::storage());
}

std::string PersonalBests::course_name(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= course_names.size()) return {};
  return course_names[static_cast<std::size_t>(index)];
}

std::optional<FinishRecord> PersonalBests::record(const RoundEnd& end) {
  std::optional<FinishRecord> out;
  const std::string course = course_name(end.course);
  bool changed = false;
  if (end.finish_seconds && !course.empty()) {
    FinishRecord r;
    r.time = PlayerStats::to_centiseconds(*end.finish_seconds);
    // Has to be read before record_time overwrites it, or the new time would appear as its own
    // predecessor.
    r.previous_best = stats_.best(course);
    const bool kept = stats_.record_time(course, r.time);
    r.new_best = kept && r.previous_best.has_value();
    changed = kept;
    out = r;
  }
  if (end.match_over && !end.tutorial) {
    stats_.record_match(end.round, end.won);
    changed = true;
  }
  if (changed) stats_.save(engine::storage());
  return out;
}

}  // namespace game
