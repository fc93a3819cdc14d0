/*
 * Reads a round table from JSON into a `game::RoundTable`, going on past a bad member so that one
 * pass reports as many faults as it can. `read` loads the bytes and hands them to `parse`, which
 * walks the document with a `TableReader`. The reader's helpers report a fault and leave the
 * target number as it was. They all add to one error list, and the table is handed out only if
 * that list is still empty, so a half-filled one never leaves `parse`.
 */
#include "content/round_table_file.h"

#include <fstream>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "content/course_file.h"
#include "content/json_check.h"
#include "engine/storage/json.h"

namespace content {

namespace {

using engine::Json;

// Walks one round table, filling the record and collecting error lines.
class TableReader : public JsonCheck {
 public:
  using JsonCheck::JsonCheck;

  // A whole number in [min, max] at `path`; false (reported) otherwise.
  bool whole(const Json& j, const std::string& path, int min, int max, int& out) {
    // A number held as floating point is refused, and the message then shows the number itself;
    // for anything else it names the type.
    if (!j.is_number() || j.is_number_float()) {
      fail(path, "expected a whole number, got " + (j.is_number() ? j.dump() : json_type_name(j)));
      return false;
    }
    // The JSON reader keeps a number from 0 up as unsigned (past 2^63 too), one below 0 signed.
    bool outside = false;
    if (j.is_number_unsigned()) {
      const auto u = j.get<unsigned long long>();
      // Compared as unsigned, so a huge value cannot wrap round into the range. A `min` of 0 or
      // less needs no test here, and casting a negative one would make it enormous. `max` must not
      // be negative for the same reason.
      outside = u > static_cast<unsigned long long>(max) ||
                (min > 0 && u < static_cast<unsigned long long>(min));
    } else {
      const auto v = j.get<long long>();
      outside = v < min || v > max;
    }
    if (outside) {
      fail(path, "must be between " + std::to_string(min) + " and " + std::to_string(max) +
                     ", got " + j.dump());
      return false;
    }
    // The value lies between two ints by now, so the conversion loses nothing.
    out = j.get<int>();
    return true;
  }

  // The member `key` of `obj` as a whole number in [min, max]; left as it is when absent.
  bool whole_member(const Json& obj, const std::string& path, const char* key, int min, int max,
                    int& out, bool required = false) {
    const auto it = obj.find(key);
    if (it == obj.end()) {
      // A missing member is reported on the object that lacks it ("/rounds/1"), a bad value on the
      // member itself ("/rounds/1/slots"). The result is false for an absent optional member too,
      // so it tells whether `out` was set.
      if (required) fail(path, std::string("missing \"") + key + "\"");
      return false;
    }
    return whole(*it, path + "/" + key, min, max, out);
  }

  // The member `key` of `obj` as an array of 1 (or `least`) to `most` entries, or null.
  const Json* array_member(const Json& obj, const std::string& path, const char* key,
                           std::size_t least, std::size_t most, bool required) {
    const auto it = obj.find(key);
    const std::string p = path + "/" + key;
    if (it == obj.end()) {
      if (required) fail(path, std::string("missing \"") + key + "\"");
      return nullptr;
    }
    if (!it->is_array()) {
      fail(p, "expected an array, got " + json_type_name(*it));
      return nullptr;
    }
    if (it->size() < least || it->size() > most) {
      fail(p, "must hold " + std::to_string(least) + " to " + std::to_string(most) +
                  " entries, has " + std::to_string(it->size()));
      return nullptr;
    }
    // Points into `obj`, so it is valid only while the document lives.
    return &*it;
  }

  // Whole numbers in [min, max], one per entry of `array` at `path`.
  std::vector<int> wholes(const Json& array, const std::string& path, int min, int max) {
    std::vector<int> out;
    for (std::size_t i = 0; i < array.size(); ++i) {
      int v = 0;
      // A bad entry is reported and left out, so the result can be shorter than the array; the
      // error keeps such a list from being used.
      if (whole(array[i], path + "/" + std::to_string(i), min, max, v)) out.push_back(v);
    }
    return out;
  }
};

void read_round(TableReader& r, const Json& j, const std::string& path, int course_count,
                game::RoundSettings& out) {
  if (!r.object(j, path, {"bots", "slots", "courses"})) return;
  // At most one slot per racer: the bots and the player.
  const bool bots = r.whole_member(j, path, "bots", 0, RoundTableFile::kMostBots, out.bots, true);
  // With 5 bots, slots may be 1 to 6. When "bots" itself was bad, the widest limit applies, so
  // that one mistake does not bring a misleading second error about the slots.
  r.whole_member(j, path, "slots", 1, (bots ? out.bots : RoundTableFile::kMostBots) + 1, out.slots,
                 true);
  // With six courses the indices run from 0 to 5. Listing the same course twice is accepted.
  if (const Json* courses = r.array_member(j, path, "courses", 1, 8, true))
    out.courses = r.wholes(*courses, path + "/courses", 0, course_count - 1);
}

void read_table(TableReader& r, const Json& j, int course_count, game::RoundTable& t) {
  if (!r.object(j, "",
                {"rounds", "lost_rewards", "lives", "tutorial", "round_coins", "win_coins",
                 "win_crowns", "ad_multiplier"}))
    return;
  if (const Json* rounds = r.array_member(j, "", "rounds", 1, RoundTableFile::kMostRounds, true)) {
    // Sized before the loop, so that each round is filled in place.
    t.rounds.assign(rounds->size(), {});
    for (std::size_t i = 0; i < rounds->size(); ++i)
      read_round(r, (*rounds)[i], "/rounds/" + std::to_string(i), course_count, t.rounds[i]);
  }
  // Unlike "rounds", this list may be absent, which keeps the record's default, or empty, which
  // clears it.
  if (const Json* rewards = r.array_member(j, "", "lost_rewards", 0, 16, false))
    t.lost_rewards = r.wholes(*rewards, "/lost_rewards", 0, RoundTableFile::kMostCoins);
  r.whole_member(j, "", "lives", 1, 3, t.lives);
  if (const auto tutorial = j.find("tutorial"); tutorial != j.end()) {
    if (r.object(*tutorial, "/tutorial", {"course", "coins"})) {
      r.whole_member(*tutorial, "/tutorial", "course", 0, course_count - 1, t.tutorial_course);
      r.whole_member(*tutorial, "/tutorial", "coins", 0, RoundTableFile::kMostCoins,
                     t.tutorial_coins);
    }
  }
  r.whole_member(j, "", "round_coins", 0, RoundTableFile::kMostCoins, t.round_coins);
  r.whole_member(j, "", "win_coins", 0, RoundTableFile::kMostCoins, t.win_coins);
  r.whole_member(j, "", "win_crowns", 0, 100, t.win_crowns);
  r.whole_member(j, "", "ad_multiplier", 1, 10, t.ad_multiplier);
}

}  // namespace

RoundTableReadResult RoundTableFile::parse(std::string_view text, const std::string& file,
                                           int course_count) {
  RoundTableReadResult result;
  // The reader keeps a reference to `result.errors`, so `result` must outlive it, and the test
  // before the table is handed out sees every fault.
  TableReader r(file, result.errors);
  const std::optional<Json> doc = r.document(text, kLargestFile, "round table");
  // `document` has already reported why there is nothing to walk.
  if (!doc) return result;
  game::RoundTable table;
  read_table(r, *doc, course_count, table);
  if (result.errors.empty()) result.table = std::move(table);
  return result;
}

RoundTableReadResult RoundTableFile::read(const std::filesystem::path& path, int course_count) {
  auto one_error = [&](const std::string& what) {
    RoundTableReadResult result;
    result.errors.push_back(printable(path.string() + ": " + what));
    return result;
  };
  std::error_code ec;
  // Tested before opening because on some systems a directory opens like a file and fails only
  // when read. Passing `ec` keeps the test itself from throwing.
  if (std::filesystem::is_directory(path, ec)) return one_error("is a directory, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return one_error("cannot be read");
  std::string text;
  char buffer[16 * 1024];
  // The last, partly filled read fails but still has bytes to keep, hence the `gcount` test: a
  // file of 20000 bytes arrives as 16384 and then 3616.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Stops an oversized file from being loaded whole; what was read is already over the limit
    // that `parse` checks.
    if (text.size() > kLargestFile) break;  // parse says so
  }
  // Reaching the end does not set `bad`, so this catches only a real read error, which would
  // otherwise pass for a shorter file.
  if (in.bad()) return one_error("cannot be read");
  return parse(text, path.string(), course_count);
}

}  // namespace content
