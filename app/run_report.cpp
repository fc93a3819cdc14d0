/*
 * Builds the report's JSON from the outside in: to_json() writes the run's own fields and appends
 * one object per match, each match its rounds and each round its racers. An absent optional is
 * written as null instead of being left out, so the keys of an object do not depend on how the run
 * went.
 */
#include "app/run_report.h"

#include <cmath>

namespace app {

namespace {

template <typename T>
engine::Json optional_value(const std::optional<T>& v) {
  // Keeps absent apart from zero: a start_time of 0 stays a number, an empty one is null.
  return v ? engine::Json(*v) : engine::Json(nullptr);
}

engine::Json racer_json(const RacerReport& r) {
  engine::Json j;
  j["name"] = r.name;
  j["skin"] = r.skin;
  j["finish_time"] = optional_value(r.finish_time);
  j["place"] = optional_value(r.place);
  j["deaths"] = r.deaths;
  j["lives_lost"] = r.lives_lost;
  j["longest_stall"] = report_seconds(r.longest_stall);
  return j;
}

engine::Json round_json(const RoundReport& r) {
  engine::Json j;
  j["round"] = r.round;
  j["course"] = r.course;
  j["racers_count"] = r.racers.size();
  j["slots"] = r.slots;
  // This and length are written as stored; only longest_stall and simulated_seconds pass through
  // report_seconds() here.
  j["start_time"] = optional_value(r.start_time);
  j["length"] = optional_value(r.length);
  j["ending"] = optional_value(r.ending);
  j["result_form"] = optional_value(r.result_form);
  j["coins_paid"] = r.coins_paid;
  j["crowns_paid"] = r.crowns_paid;
  // Made an array before the loop, so a round without racers still has a list.
  j["racers"] = engine::Json::array();
  for (const RacerReport& racer : r.racers) j["racers"].push_back(racer_json(racer));
  return j;
}

engine::Json match_json(const MatchReport& m) {
  engine::Json j;
  j["match"] = m.index;
  j["seed"] = optional_value(m.seed);
  j["tutorial"] = m.tutorial;
  j["outcome"] = m.outcome;
  j["coins_paid"] = m.coins_paid;
  j["crowns_paid"] = m.crowns_paid;
  j["rounds"] = engine::Json::array();
  for (const RoundReport& r : m.rounds) j["rounds"].push_back(round_json(r));
  return j;
}

}  // namespace

double report_seconds(double seconds) {
  // 2.34567 becomes 2345.67, rounds to 2346 and comes back as 2.346; halves go away from zero.
  return std::round(seconds * 1000.0) / 1000.0;
}

engine::Json to_json(const RunReport& report) {
  engine::Json j;
  j["game"] = "Round Rush";
  j["report_version"] = 1;
  j["seed"] = report.seed;
  j["input"] = report.input;
  j["script"] = optional_value(report.script);
  j["frames"] = report.frames;
  j["simulated_seconds"] = report_seconds(report.simulated_seconds);
  j["end"] = report.end;
  j["profile_before"] = report.profile_before;
  j["profile_after"] = report.profile_after;
  j["matches"] = engine::Json::array();
  for (const MatchReport& m : report.matches) j["matches"].push_back(match_json(m));
  return j;
}

std::string report_text(const RunReport& report) {
  return to_json(report).dump(2) + "\n";
}

}  // namespace app
