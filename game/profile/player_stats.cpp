/*
 * Keeps match counts and best times as one JSON text in the store and repairs that text on
 * reading. load mends and parses it, falls back to salvaging the counts alone, then has the read
 * helpers copy usable members into a fresh PlayerStats while they collect their repairs in one
 * string for a single warning. Repairs reach the store only with the next save. Times are whole
 * hundredths in memory and decimal seconds in the store, so ties compare exactly. record_time and
 * record_match change memory only; the caller has to save afterwards.
 */
#include "game/profile/player_stats.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/storage/json.h"

namespace game {

namespace {

bool save_failing = false;  // said once per run of failed saves, as the profile does

void add(std::string& repairs, const std::string& what) {
  repairs += (repairs.empty() ? "" : "; ") + what;
}

// A count of things played: a whole number from 0 up (one past the int range saturates).
void read_count(const engine::Json& j, const char* name, int& field, std::string& repairs) {
  int v = 0;
  // A negative number such as -3 is read but fails the second test, so the field keeps the 0 it
  // has in the fresh PlayerStats from load, which is what the message reports.
  if (engine::read_saturated(j, name, v) && v >= 0) {
    field = v;
    return;
  }
  add(repairs, std::string(name) +
                   (j.contains(name) ? " is not a whole number from 0 up" : " is missing") +
                   " (took 0)");
}

void read_rounds(const engine::Json& j, std::array<int, PlayerStats::kRounds>& rounds,
                 std::string& repairs) {
  const auto it = j.find("rounds_reached");
  if (it == j.end() || !it->is_array()) {
    add(repairs, std::string("rounds_reached ") +
                     (it == j.end() ? "is missing" : "is not an array") + " (took 0 for each)");
    return;
  }
  const std::size_t n = it->size();
  // A wrong length is reported but the entries that fit are still used: [3,2] becomes 3, 2, 0, 0,
  // and a fifth entry is ignored.
  if (n != static_cast<std::size_t>(PlayerStats::kRounds))
    add(repairs, "rounds_reached has " + std::to_string(n) + " entries (" +
                     (n < rounds.size() ? "padded with 0" : "cut") + " to " +
                     std::to_string(PlayerStats::kRounds) + ")");
  int bad = 0;
  for (std::size_t k = 0; k < rounds.size() && k < n; ++k) {
    const engine::Json& e = (*it)[k];
    // read_saturated looks a value up by member name, so each array entry is wrapped in a small
    // object to get the same checks as the single counts.
    engine::Json holder = engine::Json::object();
    holder["v"] = e;
    int v = 0;
    if (engine::read_saturated(holder, "v", v) && v >= 0)
      rounds[k] = v;
    else
      ++bad;
  }
  if (bad > 0)
    add(repairs, "rounds_reached has " + std::to_string(bad) +
                     " entries that are not whole numbers from 0 up (read as 0)");
}

void read_best_times(const engine::Json& j, std::map<std::string, int>& best,
                     std::string& repairs) {
  const auto it = j.find("best_times");
  if (it == j.end()) return;  // no course finished yet
  if (!it->is_object()) {
    add(repairs, "best_times is not an object (dropped)");
    return;
  }
  std::vector<std::string> dropped;
  for (auto member = it->begin(); member != it->end(); ++member) {
    const engine::Json& v = member.value();
    // Anything that is not a number becomes -1, which turns into -100 hundredths and is dropped by
    // the range test below.
    const double seconds = v.is_number() ? v.get<double>() : -1;
    // A stored decimal such as 31.52 may land a hair beside 3152 once multiplied; rounding brings
    // back the exact hundredths, where a plain cast could lose one.
    const double cs = std::round(seconds * 100);
    // NaN makes both comparisons false, so it needs the isfinite test. The range has to be checked
    // before the cast below, because converting a double that does not fit an int is undefined.
    if (!std::isfinite(seconds) || cs < 1 || cs > PlayerStats::kMaxCentiseconds) {
      dropped.push_back(member.key());
      continue;
    }
    best[member.key()] = static_cast<int>(cs);
  }
  if (dropped.empty()) return;
  std::string names;
  for (const std::string& name : dropped) names += (names.empty() ? "" : ", ") + name;
  add(repairs, "best_times of " + names + (dropped.size() == 1 ? " is" : " are") +
                   " not a time from 0.01 s to a day (dropped)");
}

}  // namespace

PlayerStats PlayerStats::load(engine::KeyValueStore& store) {
  PlayerStats s;
  std::string stored;
  try {
    // A player without stored stats gets empty ones without a log line, unlike the damaged cases
    // further down.
    if (!store.has(kKey)) return s;
    stored = store.get(kKey, "");
  } catch (const engine::StorageError& e) {
    engine::log().error(std::string("the personal bests cannot be read (") + e.what() +
                        "); showing none this time");
    return s;
  }
  std::vector<std::string> mends;
  const std::string mended = engine::mend_json_text(stored, mends);
  std::string parse_error;
  std::optional<engine::Json> j = engine::parse_json(mended, &parse_error);
  std::string repairs;
  if (!j) {
    // Damage the parser refuses costs the member it hits: the counts are read one by one (the
    // best times, an object, go with the damage).
    engine::Json salvaged =
        engine::salvage_json_members(mended, {"matches_played", "wins", "rounds_reached"});
    if (salvaged.empty()) {
      engine::log().warning("the personal bests in " + store.location() +
                            " are not a JSON object (" + parse_error + "); starting afresh");
      return s;
    }
    // The salvaged object holds no best_times, which read_best_times accepts silently as no course
    // finished, so this entry is what tells of the damage. Counts that could not be salvaged are
    // added as missing.
    add(repairs, "its text is damaged (" + parse_error + "); the counts were read one by one");
    j = std::move(salvaged);
  } else if (!j->is_object()) {
    engine::log().warning("the personal bests in " + store.location() +
                          " are not a JSON object; starting afresh");
    return s;
  }
  read_count(*j, "matches_played", s.matches_played, repairs);
  read_count(*j, "wins", s.wins, repairs);
  read_rounds(*j, s.rounds_reached, repairs);
  read_best_times(*j, s.best_times, repairs);
  if (!repairs.empty())
    engine::log().warning("the personal bests in " + store.location() +
                          " were repaired: " + repairs);
  return s;
}

std::string PlayerStats::to_json() const {
  engine::Json j = engine::Json::object();
  j["matches_played"] = matches_played;
  j["wins"] = wins;
  engine::Json rounds = engine::Json::array();
  for (int n : rounds_reached) rounds.push_back(n);
  j["rounds_reached"] = rounds;
  engine::Json times = engine::Json::object();
  // Dividing by 100.0 keeps the fraction: 3152 is stored as 31.52, and an integer division would
  // store 31.
  for (const auto& [course, cs] : best_times) times[course] = cs / 100.0;
  j["best_times"] = times;
  return engine::to_json_string(j);
}

bool PlayerStats::save(engine::KeyValueStore& store) const {
  if (store.set(kKey, to_json())) {
    if (save_failing)
      engine::log().info("the personal bests are saved again in " + store.location());
    save_failing = false;
    return true;
  }
  if (!save_failing) {
    const std::string why = store.write_error();
    engine::log().error("the personal bests cannot be saved in " + store.location() +
                        (why.empty() ? "" : " (" + why + ")") +
                        "; they are tried again at the next change");
  }
  save_failing = true;
  return false;
}

std::optional<int> PlayerStats::best(const std::string& course) const {
  const auto it = best_times.find(course);
  if (it == best_times.end()) return std::nullopt;
  return it->second;
}

bool PlayerStats::record_time(const std::string& course, int centiseconds) {
  if (centiseconds < 1 || centiseconds > kMaxCentiseconds) return false;
  const auto it = best_times.find(course);
  // An equal time returns false as well, so a repeated 3152 neither counts as a new best nor
  // causes a save by itself.
  if (it != best_times.end() && it->second <= centiseconds) return false;
  best_times[course] = centiseconds;
  return true;
}

void PlayerStats::record_match(int last_round, bool won) {
  // Counts saturate rather than wrap: they only grow by play.
  const auto bump = [](int& n) {
    if (n < std::numeric_limits<int>::max()) ++n;
  };
  bump(matches_played);
  if (won) bump(wins);
  // A match that ended in round 2 bumps entries 0, 1 and 2, so entry 0 grows with every match. The
  // kRounds bound keeps a larger last_round inside the array, and a negative one bumps nothing.
  for (int k = 0; k < kRounds && k <= last_round; ++k)
    bump(rounds_reached[static_cast<std::size_t>(k)]);
}

int PlayerStats::to_centiseconds(float seconds) {
  // The same digits the results table prints, so the best line and the table never differ by a
  // hundredth.
  char buf[32];
  // A float too long for the buffer is cut to its first 31 characters, which is still far beyond a
  // day, so the limit below catches it.
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(seconds));
  const double shown = std::strtod(buf, nullptr);
  // A time that prints as 0.00, such as 0.004, gives 0, and so do negative and non-finite ones;
  // record_time refuses 0.
  if (!std::isfinite(shown) || shown <= 0) return 0;
  // Compared as a double before narrowing, since lround's result might not fit an int. One past
  // the limit is returned instead of the limit itself, so that record_time refuses the time rather
  // than keeping it as a day-long best.
  if (shown * 100 > kMaxCentiseconds) return kMaxCentiseconds + 1;
  return static_cast<int>(std::lround(shown * 100));
}

std::string PlayerStats::format(int centiseconds) {
  char buf[32];
  // The remainder is padded to two digits: 3105 gives 31.05, not 31.5.
  std::snprintf(buf, sizeof buf, "%d.%02d", centiseconds / 100, centiseconds % 100);
  return buf;
}

}  // namespace game
