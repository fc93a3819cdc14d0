#include "content/course_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "content/json_check.h"
#include "content/racing_line.h"
#include "engine/storage/json.h"
#include "game/flow/round_table.h"

namespace content {

int spawn_points_needed(int round) {
  // A seat for each racer of the round as the game's round table sets it (the shipped
  // assets/round_table.json holds the same rounds): the tutorial races the player alone, and a
  // round past the table's last is raced like the final.
  static const game::RoundTable table;
  if (round < 0) return 1;
  const std::size_t last = table.rounds.size() - 1;
  return table.rounds[std::min(static_cast<std::size_t>(round), last)].bots + 1;
}

namespace {

using engine::Json;

// The round of a file whose round is unreadable: its spawn points are not counted.
constexpr int kUnknownRound = -100;

// An infinite limit means no limit, and `number_value` also looks for it when it picks the wording
// of its error.
constexpr float kInf = std::numeric_limits<float>::infinity();

/// What a number must be, for the error line.
struct Range {
  float min = -kInf;
  float max = kInf;
  bool min_exclusive = false;
  /// Whether the error line names both ends ("between 0 and 1"); else only the end passed
  /// ("positive", "at most 200").
  bool say_between = true;
};
constexpr Range kAny{};
constexpr Range kUnit{0, 1, false};

// Bounds no course needs to pass: far past what the shipped courses use, near enough that a
// course inside them costs the game no more memory or time than a large shipped one would
// (assets/README.md lists them).
constexpr float kLongestSize = 200;        // a size, length, width or radius, m
constexpr float kFarthest = 1000;          // a coordinate in an element's frame, m
constexpr float kShortestInterval = 0.1f;  // between two shots of a gun or cannon, s
constexpr float kLongestTime = 3600;       // an interval, delay or wait, s
constexpr float kFastest = 100;            // a shuttle, tracker or cannon ball, m/s
constexpr float kFastestSpin = 1080;       // a spinner, degrees per second
constexpr float kHighestRise = 50;         // a ramp's rise or fall, m
constexpr Range kSize{0, kLongestSize, true, false};
constexpr Range kCoordinate{-kFarthest, kFarthest, false, true};
constexpr Range kInterval{kShortestInterval, kLongestTime, false, true};
constexpr Range kDuration{0, kLongestTime, false, false};
constexpr Range kSpeed{0, kFastest, false, false};
constexpr Range kSpin{-kFastestSpin, kFastestSpin, false, true};
constexpr Range kRise{-kHighestRise, kHighestRise, false, true};

/// The most entries an array of one element (or of the course, for "elements" and
/// "spawn_points") may hold; 0 for no bound of its own.
std::size_t most_entries(std::string_view key) {
  static const std::pair<std::string_view, std::size_t> kMost[] = {
      {"elements", 64}, {"spawn_points", 32}, {"spinners", 16},  {"shuttles", 16},
      {"trackers", 16}, {"cannons", 16},      {"guns", 16},      {"boost_pads", 16},
      {"slime", 16},    {"boost_discs", 16},  {"bumpers", 16},   {"pushers", 16},
      {"coins", 64},    {"zones", 64},        {"bot_bumps", 16}, {"checkpoints", 16},
      {"hints", 16},    {"points", 32},       {"next", 8}};
  for (const auto& [name, most] : kMost)
    if (name == key) return most;
  return 0;
}

/// The most a course may hold of what its elements add up: hazards (spinners, shuttles, trackers,
/// cannons, guns, pads, slime, discs, bumpers, pushers), coins, zones.
constexpr std::size_t kMostHazards = 192;
constexpr std::size_t kMostCoins = 256;
constexpr std::size_t kMostZones = 512;

/// The largest course file read, in bytes (the shipped ones are about 10 KB).
constexpr std::size_t kLargestFile = 1024 * 1024;

std::string type_name(const Json& j) {
  return json_type_name(j);
}

std::string format_number(float v) {
  std::ostringstream s;
  // Default stream formatting gives up to six significant digits, so 0.1f prints as 0.1 and not as
  // its longer binary value.
  s << v;
  return s.str();
}

// `text` with its control characters written as escapes: keys and names come from the file, and
// one holding a line break ("a\nb" in the JSON) must not split its error line in two.
std::string one_line(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Plain char may be signed, and then the bytes of a UTF-8 letter are negative and would pass
    // for control characters below 0x20. As unsigned values they are 0x80 or more and are copied
    // unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      // The high four bits come first: byte 0x1B gives 1 and then b, so "\x1b".
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Walks one file's JSON, filling records and collecting error lines.
class Reader : public JsonCheck {
 public:
  using JsonCheck::JsonCheck;

  // The member `key` of `obj`, or null (reported when `required`).
  const Json* member(const Json& obj, const std::string& path, const char* key, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(path, std::string("missing \"") + key + "\"");
      return nullptr;
    }
    // Points into the document, so it must not be kept longer than the document lives.
    return &*it;
  }

  // `j` as a float when it is a finite number inside `range`, the case of nearly every number a
  // course holds: read without building the path an error line would name. Anything else is left
  // to `number_value`, which reports it.
  static bool plain_number(const Json& j, Range range, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    const float f = static_cast<float>(d);
    if (!std::isfinite(d) || !std::isfinite(f)) return false;
    if ((range.min_exclusive ? f <= range.min : f < range.min) || f > range.max) return false;
    out = f;
    return true;
  }

  bool number_value(const Json& j, const std::string& path, float& out, Range range) {
    if (!j.is_number()) {
      fail(path, "expected a number, got " + type_name(j));
      return false;
    }
    const double d = j.get<double>();
    const float f = static_cast<float>(d);
    if (!std::isfinite(d) || !std::isfinite(f)) {
      fail(path, "not a finite number");
      return false;
    }
    const bool below = range.min_exclusive ? f <= range.min : f < range.min;
    if (f > range.max && !range.say_between) {
      fail(path, "must be at most " + format_number(range.max) + ", got " + format_number(f));
      return false;
    }
    if (below || f > range.max) {
      std::string what = "must be ";
      if (range.max == kInf || !range.say_between)
        what += range.min_exclusive ? (range.min == 0 ? std::string("positive")
                                                      : "above " + format_number(range.min))
                                    : (range.min == 0 ? std::string("zero or more")
                                                      : "at least " + format_number(range.min));
      else
        what += "between " + format_number(range.min) + " and " + format_number(range.max);
      fail(path, what + ", got " + format_number(f));
      return false;
    }
    out = f;
    return true;
  }

  void number(const Json& obj, const std::string& path, const char* key, float& out,
              bool required = false, Range range = kAny) {
    if (const Json* j = member(obj, path, key, required))
      if (!plain_number(*j, range, out)) number_value(*j, path + "/" + key, out, range);
  }

  void integer(const Json& obj, const std::string& path, const char* key, int& out, int min,
               int max) {
    const Json* j = member(obj, path, key, false);
    if (!j) return;
    const std::string p = path + "/" + key;
    const std::string range =
        "must be between " + std::to_string(min) + " and " + std::to_string(max);
    // Past the 64-bit integers the JSON reader keeps a whole number as an unsigned or a double:
    // that is a number out of range, not a negative one nor a fraction.
    if (j->is_number_unsigned() &&
        j->get<unsigned long long>() >
            static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
      fail(p, range + ", got " + j->dump() + " (out of range)");
      return;
    }
    if (j->is_number_float() && std::isfinite(j->get<double>()) &&
        std::fabs(j->get<double>()) >= 0x1p63 && j->get<double>() == std::floor(j->get<double>())) {
      fail(p, range + ", got " + j->dump() + " (out of range)");
      return;
    }
    if (!j->is_number_integer()) {
      fail(p, "expected an integer, got " + (j->is_number() ? "a fraction" : type_name(*j)));
      return;
    }
    const long long v = j->get<long long>();
    if (v < min || v > max) {
      fail(p, "must be between " + std::to_string(min) + " and " + std::to_string(max) + ", got " +
                  std::to_string(v));
      return;
    }
    out = static_cast<int>(v);
  }

  void boolean(const Json& obj, const std::string& path, const char* key, bool& out) {
    const Json* j = member(obj, path, key, false);
    if (!j) return;
    if (!j->is_boolean()) {
      fail(path + "/" + key, "expected true or false, got " + type_name(*j));
      return;
    }
    out = j->get<bool>();
  }

  bool string_value(const Json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) {
      fail(path, "expected a string, got " + type_name(j));
      return false;
    }
    // An empty string is stored as well as reported. `check_course` skips empty zone names and
    // successors, so the same fault does not lead to a second line there.
    out = j.get<std::string>();
    if (out.empty()) {
      fail(path, "must not be empty");
      return false;
    }
    return true;
  }

  void string(const Json& obj, const std::string& path, const char* key, std::string& out,
              bool required) {
    if (const Json* j = member(obj, path, key, required)) string_value(*j, path + "/" + key, out);
  }

  // `j` as a vector when it is 3 plain numbers (see `plain_number`); anything else is left to
  // `vec3_value`.
  static bool plain_vec3(const Json& j, Range range, engine::Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    engine::Vec3 v{0};
    if (!plain_number(j[0], range, v.x) || !plain_number(j[1], range, v.y) ||
        !plain_number(j[2], range, v.z))
      return false;
    out = v;
    return true;
  }

  bool vec3_value(const Json& j, const std::string& path, engine::Vec3& out,
                  Range range = kCoordinate) {
    if (plain_vec3(j, range, out)) return true;
    if (!j.is_array() || j.size() != 3) {
      fail(path, "expected an array of 3 numbers, got " +
                     (j.is_array() ? std::to_string(j.size()) + " entries" : type_name(j)));
      return false;
    }
    engine::Vec3 v{0};
    bool ok = true;
    for (int i = 0; i < 3; ++i)
      ok = number_value(j[static_cast<std::size_t>(i)], path + "/" + std::to_string(i), v[i],
                        range) &&
           ok;
    if (ok) out = v;
    return ok;
  }

  void vec3(const Json& obj, const std::string& path, const char* key, engine::Vec3& out,
            bool required = false, Range range = kCoordinate) {
    if (const Json* j = member(obj, path, key, required))
      if (!plain_vec3(*j, range, out)) vec3_value(*j, path + "/" + key, out, range);
  }

  void color(const Json& obj, const std::string& path, const char* key, engine::Color& out) {
    const Json* j = member(obj, path, key, false);
    if (!j) return;
    const std::string p = path + "/" + key;
    if (!j->is_array() || (j->size() != 3 && j->size() != 4)) {
      fail(p, "expected an array of 3 or 4 numbers from 0 to 1, got " +
                  (j->is_array() ? std::to_string(j->size()) + " entries" : type_name(*j)));
      return;
    }
    // The fourth component stays 1 when the file gives only three.
    float c[4] = {0, 0, 0, 1};
    bool ok = true;
    for (std::size_t i = 0; i < j->size(); ++i)
      ok = number_value((*j)[i], p + "/" + std::to_string(i), c[i], kUnit) && ok;
    if (ok) out = {c[0], c[1], c[2], c[3]};
  }

  // Reads the array member `key` with `item(json, path, record)` for each entry.
  template <typename T, typename Fn>
  void array(const Json& obj, const std::string& path, const char* key, std::vector<T>& out,
             Fn&& item, bool required = false) {
    const Json* j = member(obj, path, key, required);
    if (!j) return;
    const std::string p = path + "/" + key;
    if (!j->is_array()) {
      fail(p, "expected an array, got " + type_name(*j));
      return;
    }
    if (!within_count(*j, p, key)) return;
    for (std::size_t i = 0; i < j->size(); ++i) {
      T record;
      item((*j)[i], p + "/" + std::to_string(i), record);
      out.push_back(std::move(record));
    }
  }

  // Whether the array `j` at `path` (the member `key`) holds no more entries than a course needs;
  // a longer one is one error and is not read at all.
  bool within_count(const Json& j, const std::string& path, std::string_view key) {
    const std::size_t most = most_entries(key);
    if (most == 0 || j.size() <= most) return true;
    fail(path, std::to_string(j.size()) + " entries, at most " + std::to_string(most));
    return false;
  }

  template <typename E>
  bool enumeration(const Json& obj, const std::string& path, const char* key, E& out,
                   std::initializer_list<std::pair<const char*, E>> names, bool required) {
    const Json* j = member(obj, path, key, required);
    if (!j) return false;
    const std::string p = path + "/" + key;
    std::string s;
    if (!j->is_string()) {
      fail(p, "expected a string, got " + type_name(*j));
      return false;
    }
    s = j->get<std::string>();
    std::string list;
    // Names are added to `list` while the search passes them, so after a search without a match it
    // holds all of them for the error line.
    for (const auto& [name, value] : names) {
      if (s == name) {
        out = value;
        return true;
      }
      list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    fail(p, "unknown value \"" + s + "\" (expected one of " + list + ")");
    return false;
  }
};

void read_volume(Reader& r, const Json& j, const std::string& p, VolumeSettings& v) {
  if (!r.object(j, p, {"at", "size"})) return;
  r.vec3(j, p, "at", v.at, true);
  r.vec3(j, p, "size", v.size, false, kSize);
}

// `def` is the value the caller's record already holds, so each kind of hazard can have its own
// default. It is also what comes back for an unknown name.
HazardEffect read_effect(Reader& r, const Json& j, const std::string& p, HazardEffect def) {
  HazardEffect e = def;
  r.enumeration(j, p, "effect", e,
                {{"obstacle", HazardEffect::OBSTACLE},
                 {"pusher", HazardEffect::PUSHER},
                 {"bumper", HazardEffect::BUMPER},
                 {"solid", HazardEffect::SOLID}},
                false);
  return e;
}

void read_element(Reader& r, const Json& j, const std::string& p, ElementSettings& e) {
  if (!r.object(j, p,
                {"piece",       "length",     "width",     "width_end",   "rise",     "rails",
                 "rail_height", "head_point", "spinners",  "shuttles",    "trackers", "cannons",
                 "guns",        "boost_pads", "slime",     "boost_discs", "bumpers",  "pushers",
                 "coins",       "zones",      "bot_bumps", "checkpoints", "hints"}))
    return;
  r.enumeration(j, p, "piece", e.piece,
                {{"straight", PieceKind::STRAIGHT},
                 {"turn", PieceKind::TURN},
                 {"ramp", PieceKind::RAMP},
                 {"narrow_bridge", PieceKind::NARROW_BRIDGE},
                 {"gap", PieceKind::GAP},
                 {"wide_platform", PieceKind::WIDE_PLATFORM},
                 {"funnel", PieceKind::FUNNEL}},
                true);
  // Defaults that depend on the piece.
  if (e.piece == PieceKind::NARROW_BRIDGE) e.width = 3;
  if (e.piece == PieceKind::WIDE_PLATFORM) e.width = 24;
  if (e.piece == PieceKind::GAP) e.length = 4;
  e.rails = !(e.piece == PieceKind::NARROW_BRIDGE || e.piece == PieceKind::GAP ||
              e.piece == PieceKind::TURN);
  r.number(j, p, "length", e.length, false, kSize);
  r.number(j, p, "width", e.width, false, kSize);
  e.width_end = e.width / 2;
  r.number(j, p, "width_end", e.width_end, false, kSize);
  r.number(j, p, "rise", e.rise, false, kRise);
  r.boolean(j, p, "rails", e.rails);
  r.number(j, p, "rail_height", e.rail_height, false, kSize);

  if (const Json* head = r.member(j, p, "head_point", true)) {
    const std::string hp = p + "/head_point";
    if (r.object(*head, hp, {"offset", "turn"})) {
      r.vec3(*head, hp, "offset", e.head_offset, true);
      r.number(*head, hp, "turn", e.head_turn, false, {-180, 180, false});
    }
  }

  r.array(j, p, "spinners", e.spinners,
          [&](const Json& s, const std::string& sp, SpinnerSettings& v) {
            if (!r.object(s, sp, {"at", "length", "thickness", "speed", "effect"})) return;
            r.vec3(s, sp, "at", v.at, true);
            r.number(s, sp, "length", v.length, false, kSize);
            r.number(s, sp, "thickness", v.thickness, false, kSize);
            r.number(s, sp, "speed", v.speed, false, kSpin);
            v.effect = read_effect(r, s, sp, v.effect);
          });
  r.array(j, p, "shuttles", e.shuttles,
          [&](const Json& s, const std::string& sp, ShuttleSettings& v) {
            if (!r.object(s, sp, {"from", "to", "size", "speed", "wait", "effect"})) return;
            r.vec3(s, sp, "from", v.from, true);
            r.vec3(s, sp, "to", v.to, true);
            r.vec3(s, sp, "size", v.size, false, kSize);
            r.number(s, sp, "speed", v.speed, false, kSpeed);
            r.number(s, sp, "wait", v.wait, false, kDuration);
            v.effect = read_effect(r, s, sp, v.effect);
          });
  r.array(j, p, "trackers", e.trackers,
          [&](const Json& s, const std::string& sp, TrackerSettings& v) {
            if (!r.object(s, sp, {"points", "start", "speed", "size", "effect"})) return;
            r.array(
                s, sp, "points", v.points,
                [&](const Json& pt, const std::string& pp, engine::Vec3& out) {
                  r.vec3_value(pt, pp, out);
                },
                true);
            if (s.contains("points") && s["points"].is_array()) {
              if (v.points.size() < 2)
                r.fail(sp + "/points",
                       "a track needs at least 2 points, got " + std::to_string(v.points.size()));
              for (std::size_t i = 0; i < v.points.size() && v.points.size() >= 2; ++i) {
                const std::size_t next = (i + 1) % v.points.size();
                if (engine::distance(v.points[i], v.points[next]) < 1e-3f)
                  r.fail(sp + "/points/" + std::to_string(next),
                         "lies on point " + std::to_string(i) + ": a track segment needs a length");
              }
            }
            const int last = std::max(0, static_cast<int>(v.points.size()) - 1);
            r.integer(s, sp, "start", v.start, 0, last);
            r.number(s, sp, "speed", v.speed, false, kSpeed);
            r.vec3(s, sp, "size", v.size, false, kSize);
            v.effect = read_effect(r, s, sp, v.effect);
          });
  r.array(j, p, "cannons", e.cannons, [&](const Json& s, const std::string& sp, CannonSettings& v) {
    if (!r.object(s, sp, {"at", "turn", "pitch", "interval", "delay", "velocity", "ball_radius"}))
      return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "turn", v.turn);
    r.number(s, sp, "pitch", v.pitch, false, {-89, 89, false});
    r.number(s, sp, "interval", v.interval, false, kInterval);
    r.number(s, sp, "delay", v.delay, false, kDuration);
    r.number(s, sp, "velocity", v.velocity, false, kSpeed);
    r.number(s, sp, "ball_radius", v.ball_radius, false, kSize);
  });
  r.array(j, p, "guns", e.guns, [&](const Json& s, const std::string& sp, GunSettings& v) {
    if (!r.object(s, sp, {"at", "turn", "bullets", "interval", "delay"})) return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "turn", v.turn);
    r.integer(s, sp, "bullets", v.bullets, 1, 32);
    r.number(s, sp, "interval", v.interval, false, kInterval);
    r.number(s, sp, "delay", v.delay, false, kDuration);
  });
  auto pad = [&](const Json& s, const std::string& sp, PadSettings& v) {
    if (!r.object(s, sp, {"at", "turn", "size"})) return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "turn", v.turn);
    r.vec3(s, sp, "size", v.size, false, kSize);
  };
  auto round = [&](const Json& s, const std::string& sp, RoundSettings& v) {
    if (!r.object(s, sp, {"at", "radius"})) return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "radius", v.radius, false, kSize);
  };
  r.array(j, p, "boost_pads", e.boost_pads, pad);
  r.array(j, p, "slime", e.slime, pad);
  r.array(j, p, "boost_discs", e.boost_discs, round);
  r.array(j, p, "bumpers", e.bumpers, round);
  r.array(j, p, "pushers", e.pushers, pad);
  r.array(j, p, "coins", e.coins, [&](const Json& s, const std::string& sp, CoinSettings& v) {
    if (!r.object(s, sp, {"at"})) return;
    r.vec3(s, sp, "at", v.at, true);
  });
  r.array(j, p, "zones", e.zones, [&](const Json& s, const std::string& sp, ZoneSettings& v) {
    if (!r.object(s, sp, {"name", "at", "size", "next"})) return;
    r.string(s, sp, "name", v.name, true);
    r.vec3(s, sp, "at", v.box.at, true);
    r.vec3(s, sp, "size", v.box.size, false, kSize);
    r.array(s, sp, "next", v.next, [&](const Json& n, const std::string& np, std::string& out) {
      r.string_value(n, np, out);
    });
  });
  auto volume = [&](const Json& s, const std::string& sp, VolumeSettings& v) {
    read_volume(r, s, sp, v);
  };
  r.array(j, p, "bot_bumps", e.bot_bumps, volume);
  r.array(j, p, "checkpoints", e.checkpoints, volume);
  r.array(j, p, "hints", e.hints, [&](const Json& h, const std::string& hp, HintSettings& v) {
    if (!r.object(h, hp, {"at", "size", "sign_at"})) return;
    r.vec3(h, hp, "at", v.box.at, true);
    r.vec3(h, hp, "size", v.box.size, false, kSize);
    v.has_sign_at = h.contains("sign_at");
    r.vec3(h, hp, "sign_at", v.sign_at);
  });
}

// `at` is the centre of the box, and its faces count as inside. The small slack absorbs float
// rounding: with a size of 4 on an axis, an offset of 2 passes and 2.001 does not.
bool inside(const VolumeSettings& v, engine::Vec3 p) {
  const engine::Vec3 d = p - v.at;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(d[i]) > v.size[i] / 2 + 1e-4f) return false;
  return true;
}

// Checks what spans the whole course: spawn points, checkpoints and the zone graph.
void check_course(Reader& r, const CourseSettings& c, bool has_spawn_points) {
  const int needed = spawn_points_needed(c.round);
  // The count is skipped when the array is absent or the round unreadable, since both have been
  // reported already. A round 0 file with 12 points gets "12 spawn points, its round needs 16".
  if (has_spawn_points && c.round != kUnknownRound &&
      static_cast<int>(c.spawn_points.size()) < needed)
    r.fail("/spawn_points", std::to_string(c.spawn_points.size()) + " spawn point" +
                                (c.spawn_points.size() == 1 ? "" : "s") + ", its round needs " +
                                std::to_string(needed));
  // The checks below read the first element. A course without any has been reported by `parse`.
  if (c.elements.empty()) return;

  // A character knocked out before any checkpoint would have nowhere to return to.
  const ElementSettings& first = c.elements.front();
  for (std::size_t i = 0; i < c.spawn_points.size(); ++i) {
    bool covered = false;
    // One covering checkpoint is enough. Spawn points and checkpoint boxes are compared as written
    // in the file, with no transform between them.
    for (const VolumeSettings& v : first.checkpoints)
      covered = covered || inside(v, c.spawn_points[i]);
    if (!covered)
      r.fail("/spawn_points/" + std::to_string(i),
             "lies in no checkpoint zone of the first element");
  }

  // The zone graph: names unique, successors known, every zone a bot can reach leads on.
  struct Where {
    // Indices into the course's elements and into that element's zones, enough both to look the
    // zone up and to write its path.
    std::size_t element, zone;
  };
  std::map<std::string, Where> by_name;
  auto zone_path = [](std::size_t e, std::size_t z) {
    return "/elements/" + std::to_string(e) + "/zones/" + std::to_string(z);
  };
  for (std::size_t e = 0; e < c.elements.size(); ++e)
    for (std::size_t z = 0; z < c.elements[e].zones.size(); ++z) {
      const std::string& name = c.elements[e].zones[z].name;
      if (name.empty()) continue;
      // `emplace` keeps the first zone of a name, so the error lands on the later one and points
      // back to the first. Links to that name also lead to the first.
      auto [it, fresh] = by_name.emplace(name, Where{e, z});
      if (!fresh)
        r.fail(zone_path(e, z) + "/name", "zone name \"" + name + "\" is already used at " +
                                              zone_path(it->second.element, it->second.zone));
    }
  // A separate pass, because a zone may name a successor in a later element and the map must be
  // complete before a name can be called unknown.
  for (std::size_t e = 0; e < c.elements.size(); ++e)
    for (std::size_t z = 0; z < c.elements[e].zones.size(); ++z) {
      const ZoneSettings& zone = c.elements[e].zones[z];
      for (std::size_t n = 0; n < zone.next.size(); ++n)
        if (!zone.next[n].empty() && !by_name.count(zone.next[n]))
          r.fail(zone_path(e, z) + "/next/" + std::to_string(n),
                 "names unknown zone \"" + zone.next[n] + "\"");
    }
  if (first.zones.empty()) {
    r.fail("/elements/0/zones", "the first element needs a bot zone for the bots to start from");
    return;
  }
  // Walks the graph from all zones of the first element. Only zones reached this way must have a
  // successor; an unreachable zone without one is not reported.
  std::vector<Where> todo;
  std::set<std::string> seen;
  for (std::size_t z = 0; z < first.zones.size(); ++z) {
    todo.push_back({0, z});
    // The starting zones count as seen from the outset, so a link back to one of them does not
    // queue it again.
    seen.insert(first.zones[z].name);
  }
  while (!todo.empty()) {
    const Where w = todo.back();
    todo.pop_back();
    const ZoneSettings& zone = c.elements[w.element].zones[w.zone];
    // Any entry in "next" satisfies this test, even an unknown name, which has its own error from
    // the pass above.
    if (zone.next.empty())
      r.fail(zone_path(w.element, w.zone) + "/next",
             "zone \"" + zone.name + "\" can be reached but has no successor");
    for (const std::string& n : zone.next) {
      auto it = by_name.find(n);
      // `insert` reports true only the first time a name is added, so each name is queued at most
      // once and the walk ends even when zones form a loop, as with A to B and B back to A.
      if (it != by_name.end() && seen.insert(n).second) todo.push_back(it->second);
    }
  }
}

// Checks what the elements add up to against what a course may hold; the error names the element
// where the course passes the bound.
void check_totals(Reader& r, const CourseSettings& c) {
  std::size_t hazards = 0, coins = 0, zones = 0;
  bool hazards_told = false, coins_told = false, zones_told = false;
  auto over = [&](std::size_t total, std::size_t most, bool& told, std::size_t e, const char* key,
                  const char* what) {
    if (told || total <= most) return;
    told = true;
    r.fail("/elements/" + std::to_string(e) + "/" + key,
           std::string("the course's ") + what + " pass " + std::to_string(most) +
               " here; a course holds at most " + std::to_string(most));
  };
  for (std::size_t e = 0; e < c.elements.size(); ++e) {
    const ElementSettings& el = c.elements[e];
    const std::pair<const char*, std::size_t> kinds[] = {
        {"spinners", el.spinners.size()}, {"shuttles", el.shuttles.size()},
        {"trackers", el.trackers.size()}, {"cannons", el.cannons.size()},
        {"guns", el.guns.size()},         {"boost_pads", el.boost_pads.size()},
        {"slime", el.slime.size()},       {"boost_discs", el.boost_discs.size()},
        {"bumpers", el.bumpers.size()},   {"pushers", el.pushers.size()}};
    for (const auto& [key, n] : kinds) {
      hazards += n;
      over(hazards, kMostHazards, hazards_told, e, key, "hazards, pads and bumpers");
    }
    coins += el.coins.size();
    over(coins, kMostCoins, coins_told, e, "coins", "coins");
    zones += el.zones.size();
    over(zones, kMostZones, zones_told, e, "zones", "bot zones");
  }
}

// How far a racer gets at a joint between two pieces, or at the finish: up by a jump, and across
// by a running jump (a gap's whole length, or the way off the end of a floor).
constexpr float kHighestClimb = 4;  // m
constexpr float kLongestJump = 10;  // m

std::string metres(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", static_cast<double>(v));
  return buf;
}

// Horizontal distance from (x, z) to the rectangle |x| <= half_width, 0 <= z <= length.
float distance_to_floor(float x, float z, float half_width, float length) {
  const float dx = std::max(0.0f, std::fabs(x) - half_width);
  const float dz = std::max({0.0f, -z, z - length});
  return std::sqrt(dx * dx + dz * dz);
}

// Checks that every piece's head point, where the next piece or the finish begins, lies within a
// racer's reach of the piece's floor: otherwise no racer can get from the start to the finish.
void check_track_reaches_finish(Reader& r, const CourseSettings& c) {
  float jump_across = 0;  // how far the gaps just passed have already carried the jump
  float jump_up = 0;
  for (std::size_t i = 0; i < c.elements.size(); ++i) {
    const ElementSettings& e = c.elements[i];
    const engine::Vec3 head = e.head_offset;
    const std::string path = "/elements/" + std::to_string(i) + "/head_point/offset";
    const std::string next = i + 1 < c.elements.size() ? "the next piece" : "the finish";
    float across = 0;
    float up = 0;
    if (e.piece == PieceKind::GAP) {
      across = jump_across + std::hypot(head.x, head.z);
      up = jump_up + head.y;
    } else if (e.piece == PieceKind::TURN) {
      // The pad square as the track comes in, and the same square turned about its centre.
      const float half = e.width / 2;
      const float a = -e.head_turn * 3.14159265f / 180;
      const float x = head.x, z = head.z - half;
      const float tx = x * std::cos(a) - z * std::sin(a);
      const float tz = x * std::sin(a) + z * std::cos(a) + half;
      across = std::min(distance_to_floor(head.x, head.z, half, e.width),
                        distance_to_floor(tx, tz, half, e.width));
      up = head.y;
    } else {
      const float half =
          (e.piece == PieceKind::FUNNEL ? std::max(e.width, e.width_end) : e.width) / 2;
      across = distance_to_floor(head.x, head.z, half, e.length);
      const float along = e.length > 0 ? std::clamp(head.z / e.length, 0.0f, 1.0f) : 0;
      up = head.y - (e.piece == PieceKind::RAMP ? e.rise * along : 0);
    }
    if (across > kLongestJump)
      r.fail(path, next + " begins " + metres(across) + " from the floor" +
                       (e.piece == PieceKind::GAP ? " across the gap" : "") +
                       "; no racer jumps farther than " + metres(kLongestJump) +
                       ", so the finish cannot be reached");
    else if (up > kHighestClimb)
      r.fail(path, next + " begins " + metres(up) + " above the floor; no racer climbs more than " +
                       metres(kHighestClimb) + " at once, so the finish cannot be reached");
    const bool gap = e.piece == PieceKind::GAP;
    jump_across = gap ? across : 0;
    jump_up = gap ? up : 0;
  }
}

// The follow camera looks along +z and never turns, so it can show the track ahead only while the
// track runs away from it: no stretch of the racing line may head further than `kMostOffForward`
// from +z. Each place where the line leaves that cone is one error, on the element it leaves on.
// Runs on a course without other errors (the layout needs every element read whole).
void check_camera_cone(Reader& r, const CourseSettings& c) {
  constexpr float kMostOffForward = 45;
  constexpr float kSlack = 0.01f;  // degrees: a turn written as exactly 45 passes
  bool inside = true;
  const RacingLine line = RacingLine::of(c);
  for (const RacingLine::Stretch& s : line.stretches()) {
    const bool now_inside = std::fabs(s.heading) <= kMostOffForward + kSlack;
    if (inside && !now_inside) {
      std::ostringstream line;
      line << "the track heads " << std::lround(s.heading)
           << " degrees off the camera's forward (+z) here, more than " << kMostOffForward
           << " either way: the follow camera cannot show the way ahead";
      r.fail("/elements/" + std::to_string(s.element) + "/head_point", line.str());
    }
    inside = now_inside;
  }
}

}  // namespace

CourseReadResult CourseFile::parse(std::string_view text, const std::string& file) {
  CourseReadResult result;
  Reader r(file, result.errors);
  const std::optional<Json> doc = r.document(text, kLargestFile, "course");
  if (!doc) return result;
  const Json& j = *doc;
  CourseSettings c;
  c.round = kUnknownRound;  // until the file names a good one
  if (!r.object(j, "",
                {"name", "round", "theme", "spawn_points", "finish", "catch_depth", "elements"}))
    return result;
  r.string(j, "", "name", c.name, true);
  if (const Json* round = r.member(j, "", "round", true)) {
    if (round->is_string() && round->get<std::string>() == "tutorial")
      c.round = -1;
    else if (round->is_number_integer() && round->get<long long>() >= 0 &&
             round->get<long long>() <= 3)
      c.round = round->get<int>();
    else {
      c.round = kUnknownRound;
      r.fail("/round",
             "expected \"tutorial\" or a round number from 0 to 3, got " +
                 (round->is_string() ? "\"" + round->get<std::string>() + "\"" : round->dump()));
    }
  }
  if (const Json* theme = r.member(j, "", "theme", false)) {
    if (r.object(*theme, "/theme", {"floor", "edge", "hazard", "accent", "sky", "backdrop"})) {
      r.color(*theme, "/theme", "floor", c.theme.floor);
      r.color(*theme, "/theme", "edge", c.theme.edge);
      r.color(*theme, "/theme", "hazard", c.theme.hazard);
      r.color(*theme, "/theme", "accent", c.theme.accent);
      r.color(*theme, "/theme", "sky", c.theme.sky);
      r.color(*theme, "/theme", "backdrop", c.theme.backdrop);
    }
  }
  r.array(
      j, "", "spawn_points", c.spawn_points,
      [&](const Json& pt, const std::string& pp, engine::Vec3& out) { r.vec3_value(pt, pp, out); },
      true);
  if (const Json* finish = r.member(j, "", "finish", false)) {
    if (r.object(*finish, "/finish", {"width", "height", "depth"})) {
      r.number(*finish, "/finish", "width", c.finish.width, false, kSize);
      r.number(*finish, "/finish", "height", c.finish.height, false, kSize);
      r.number(*finish, "/finish", "depth", c.finish.depth, false, kSize);
    }
  }
  r.number(j, "", "catch_depth", c.catch_depth, false, kSize);
  r.array(
      j, "", "elements", c.elements,
      [&](const Json& e, const std::string& ep, ElementSettings& out) {
        read_element(r, e, ep, out);
      },
      true);
  if (j.contains("elements") && j["elements"].is_array() && c.elements.empty())
    r.fail("/elements", "a course needs at least one element");
  check_course(r, c, j.contains("spawn_points") && j["spawn_points"].is_array());
  check_totals(r, c);
  check_track_reaches_finish(r, c);
  // The layout is only known when every element was read whole.
  if (result.errors.empty()) check_camera_cone(r, c);
  if (result.errors.empty()) result.course = std::move(c);
  return result;
}

CourseReadResult CourseFile::read(const std::filesystem::path& path) {
  auto one_error = [&](const std::string& what) {
    CourseReadResult result;
    result.errors.push_back(one_line(path.string() + ": " + what));
    return result;
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    return one_error("is a directory, not a course file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return one_error("cannot be read");
  // Read in pieces up to the limit: a huge file or an endless one (a device) costs no more.
  std::string text;
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLargestFile)
      return one_error("/: the file is larger than " + std::to_string(kLargestFile / 1024) +
                       " KB; no course needs that much");
  }
  if (in.bad()) return one_error("cannot be read");
  return parse(text, path.string());
}

std::string printable(const std::string& text) {
  return one_line(text);
}

}  // namespace content

namespace content {

std::string json_type_name(const engine::Json& j) {
  switch (j.type()) {
    case engine::Json::value_t::null:
      return "null";
    case engine::Json::value_t::object:
      return "an object";
    case engine::Json::value_t::array:
      return "an array";
    case engine::Json::value_t::string:
      return "a string";
    case engine::Json::value_t::boolean:
      return "a boolean";
    case engine::Json::value_t::binary:
      return "binary data";
    case engine::Json::value_t::discarded:
      return "nothing";
    default:
      return "a number";
  }
}

void JsonCheck::fail(const std::string& path, const std::string& what) {
  errors_.push_back(printable(file_ + ": " + (path.empty() ? "/" : path) + ": " + what));
}

std::optional<engine::Json> JsonCheck::document(std::string_view text, std::size_t largest,
                                                const std::string& kind) {
  if (text.size() > largest) {
    fail("", "the file is larger than " + std::to_string(largest / 1024) + " KB; no " + kind +
                 " needs that much");
    return std::nullopt;
  }
  std::string parse_error;
  std::optional<engine::Json> doc = engine::parse_json(text, &parse_error);
  if (!doc) fail("", "not valid JSON: " + parse_error);
  return doc;
}

bool JsonCheck::object(const engine::Json& j, const std::string& path,
                       std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) {
    fail(path, "expected an object, got " + json_type_name(j));
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || key == a;
    if (!known) fail(path + "/" + key, "unknown key \"" + key + "\"");
  }
  return true;
}

}  // namespace content
