/*
 * Turns the JSON text of a course file into course settings, or into a list of error lines that
 * each name the file and the JSON path. `read` loads the text and hands it to `parse`, which walks
 * the document with a `Reader`: its helpers check one member each, write good values into the
 * settings and add a line to a shared error list for bad ones. Reading goes on after an error, so
 * one run shows as many faults as it can. `check_course` runs last, because it compares parts that
 * must all have been read, and a course is handed out only when the error list is still empty.
 */
#include "content/course_file.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "engine/storage/json.h"

namespace content {

// -1 is the tutorial, as `parse` stores it. Values other than -1, 0, 1 and 2 get 5,
// `kUnknownRound` included, so `check_course` has to rule that one out itself before it compares
// counts.
int spawn_points_needed(int round) {
  switch (round) {
    case -1:
      return 1;
    case 0:
      return 16;
    case 1:
      return 12;
    case 2:
      return 8;
    default:
      return 5;
  }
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
  // Applies to the lower limit only; a value equal to `max` is accepted.
  bool min_exclusive = false;
};
constexpr Range kAny{};
constexpr Range kPositive{0, kInf, true};
constexpr Range kNonNegative{0, kInf, false};
constexpr Range kUnit{0, 1, false};

std::string type_name(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::binary:
      return "binary data";
    case Json::value_t::discarded:
      return "nothing";
    // The signed, unsigned and floating number types all end here.
    default:
      return "a number";
  }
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
class Reader {
 public:
  // The error list belongs to the caller and is held by reference, so it must outlive the reader.
  // `parse` passes the list inside the result it returns.
  Reader(std::string file, std::vector<std::string>& errors)
      : file_(std::move(file)), errors_(errors) {}

  void fail(const std::string& path, const std::string& what) {
    // An empty path stands for the document root and prints as "/". The line is escaped as a
    // whole, which covers the file name, the path and any quoted value at once.
    errors_.push_back(one_line(file_ + ": " + (path.empty() ? "/" : path) + ": " + what));
  }

  // Whether `j` is an object; reports every key not in `allowed`.
  bool object(const Json& j, const std::string& path,
              std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) {
      fail(path, "expected an object, got " + type_name(j));
      return false;
    }
    for (const auto& [key, value] : j.items()) {
      bool known = false;
      for (std::string_view a : allowed) known = known || key == a;
      if (!known) fail(path + "/" + key, "unknown key \"" + key + "\"");
    }
    // Unknown keys do not make this false: the members that are known can still be read, and their
    // errors show up in the same run. Callers skip the record only when it is no object at all.
    return true;
  }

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

  // Writes `out` only on success, so a bad number leaves the default in place.
  bool number_value(const Json& j, const std::string& path, float& out, Range range) {
    if (!j.is_number()) {
      fail(path, "expected a number, got " + type_name(j));
      return false;
    }
    const double d = j.get<double>();
    const float f = static_cast<float>(d);
    // Both forms are tested because 1e300 is finite as a double but too large for a float.
    if (!std::isfinite(d) || !std::isfinite(f)) {
      fail(path, "not a finite number");
      return false;
    }
    // The test uses the float that will be stored, not the double: 1e-60 becomes 0 as a float and
    // so fails `kPositive`.
    const bool below = range.min_exclusive ? f <= range.min : f < range.min;
    if (below || f > range.max) {
      std::string what = "must be ";
      // The wording follows the range: `kPositive` gives "must be positive", `kNonNegative` gives
      // "must be zero or more", and limits of -89 and 89 give "must be between -89 and 89".
      if (range.max == kInf)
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
    // An absent optional member changes nothing, so `out` must already hold its default when this
    // is called.
    if (const Json* j = member(obj, path, key, required))
      number_value(*j, path + "/" + key, out, range);
  }

  void integer(const Json& obj, const std::string& path, const char* key, int& out, int min,
               int max) {
    const Json* j = member(obj, path, key, false);
    if (!j) return;
    const std::string p = path + "/" + key;
    // The JSON type decides, not the value: 2.0 is held as a floating number and is refused just
    // as 2.5 is.
    if (!j->is_number_integer()) {
      fail(p, "expected an integer, got " + (j->is_number() ? "a fraction" : type_name(*j)));
      return;
    }
    // Taken as a wide integer so that the limits are tested before narrowing; 4294967297 read
    // straight into a 32-bit int could come out as 1 and pass.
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

  bool vec3_value(const Json& j, const std::string& path, engine::Vec3& out, Range range = kAny) {
    if (!j.is_array() || j.size() != 3) {
      fail(path, "expected an array of 3 numbers, got " +
                     (j.is_array() ? std::to_string(j.size()) + " entries" : type_name(j)));
      return false;
    }
    // Filled on the side, so that `out` never ends up with a mix of new and default components.
    engine::Vec3 v{0};
    bool ok = true;
    // The call stands before `&& ok`, so it runs for all three entries and each bad one gets its
    // own error line.
    for (int i = 0; i < 3; ++i)
      ok = number_value(j[static_cast<std::size_t>(i)], path + "/" + std::to_string(i), v[i],
                        range) &&
           ok;
    if (ok) out = v;
    return ok;
  }

  void vec3(const Json& obj, const std::string& path, const char* key, engine::Vec3& out,
            bool required = false, Range range = kAny) {
    if (const Json* j = member(obj, path, key, required))
      vec3_value(*j, path + "/" + key, out, range);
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
    // A record is appended even when `item` reported an error in it. This keeps the index in the
    // vector equal to the index in the JSON, which `check_course` relies on when it builds paths
    // such as "/elements/2/zones/0".
    for (std::size_t i = 0; i < j->size(); ++i) {
      T record;
      item((*j)[i], p + "/" + std::to_string(i), record);
      out.push_back(std::move(record));
    }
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

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

void read_volume(Reader& r, const Json& j, const std::string& p, VolumeSettings& v) {
  if (!r.object(j, p, {"at", "size"})) return;
  r.vec3(j, p, "at", v.at, true);
  r.vec3(j, p, "size", v.size, false, kPositive);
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
  // Has to be read before the sizes, since several of their defaults hang on the piece. A missing
  // or unknown name leaves the record's own piece, and reading goes on to find further errors.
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
  // Only a default: a "rails" member read further down overrides it for any piece.
  e.rails = !(e.piece == PieceKind::NARROW_BRIDGE || e.piece == PieceKind::GAP ||
              e.piece == PieceKind::TURN);
  r.number(j, p, "length", e.length, false, kPositive);
  r.number(j, p, "width", e.width, false, kPositive);
  // Half of the width just read, so this must stay between the two reads: a width of 10 with no
  // "width_end" gives 5. It is set for every piece, not only the funnel.
  e.width_end = e.width / 2;
  r.number(j, p, "width_end", e.width_end, false, kPositive);
  r.number(j, p, "rise", e.rise);
  r.boolean(j, p, "rails", e.rails);
  r.number(j, p, "rail_height", e.rail_height, false, kPositive);

  if (const Json* head = r.member(j, p, "head_point", true)) {
    const std::string hp = p + "/head_point";
    if (r.object(*head, hp, {"offset", "turn"})) {
      r.vec3(*head, hp, "offset", e.head_offset, true);
      r.number(*head, hp, "turn", e.head_turn, false, {-180, 180, false});
    }
  }

  // In the hazard and prop lists below, the positions are required, while sizes, speeds and
  // timings keep the record's defaults when left out. An entry that is no object is reported and
  // stays in the list with its defaults.
  r.array(j, p, "spinners", e.spinners,
          [&](const Json& s, const std::string& sp, SpinnerSettings& v) {
            if (!r.object(s, sp, {"at", "length", "thickness", "speed", "effect"})) return;
            r.vec3(s, sp, "at", v.at, true);
            r.number(s, sp, "length", v.length, false, kPositive);
            r.number(s, sp, "thickness", v.thickness, false, kPositive);
            // Takes no range, so a negative speed is accepted, unlike the speeds of shuttles and
            // trackers.
            r.number(s, sp, "speed", v.speed);
            v.effect = read_effect(r, s, sp, v.effect);
          });
  r.array(j, p, "shuttles", e.shuttles,
          [&](const Json& s, const std::string& sp, ShuttleSettings& v) {
            if (!r.object(s, sp, {"from", "to", "size", "speed", "wait", "effect"})) return;
            r.vec3(s, sp, "from", v.from, true);
            r.vec3(s, sp, "to", v.to, true);
            r.vec3(s, sp, "size", v.size, false, kPositive);
            r.number(s, sp, "speed", v.speed, false, kNonNegative);
            r.number(s, sp, "wait", v.wait, false, kNonNegative);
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
            // A missing "points" or one that is no array has been reported by the read above, so
            // the count is checked only for a real array.
            if (s.contains("points") && s["points"].is_array()) {
              if (v.points.size() < 2)
                r.fail(sp + "/points",
                       "a track needs at least 2 points, got " + std::to_string(v.points.size()));
              // The track is a closed loop: with 3 points the pairs are 0-1, 1-2 and 2-0. The test
              // for at least 2 points is needed because a single point would be its own successor
              // at distance 0 and be reported twice.
              for (std::size_t i = 0; i < v.points.size() && v.points.size() >= 2; ++i) {
                const std::size_t next = (i + 1) % v.points.size();
                if (engine::distance(v.points[i], v.points[next]) < 1e-3f)
                  r.fail(sp + "/points/" + std::to_string(next),
                         "lies on point " + std::to_string(i) + ": a track segment needs a length");
              }
            }
            // The highest valid index into the points: 4 points allow 0 to 3. The size is cast
            // before the subtraction, as an unsigned 0 minus 1 would wrap round, and the result is
            // held at 0 so the range stays valid without points.
            const int last = std::max(0, static_cast<int>(v.points.size()) - 1);
            r.integer(s, sp, "start", v.start, 0, last);
            r.number(s, sp, "speed", v.speed, false, kNonNegative);
            r.vec3(s, sp, "size", v.size, false, kPositive);
            v.effect = read_effect(r, s, sp, v.effect);
          });
  r.array(j, p, "cannons", e.cannons, [&](const Json& s, const std::string& sp, CannonSettings& v) {
    if (!r.object(s, sp, {"at", "turn", "pitch", "interval", "delay", "velocity", "ball_radius"}))
      return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "turn", v.turn);
    r.number(s, sp, "pitch", v.pitch, false, {-89, 89, false});
    r.number(s, sp, "interval", v.interval, false, kPositive);
    r.number(s, sp, "delay", v.delay, false, kNonNegative);
    r.number(s, sp, "velocity", v.velocity, false, kNonNegative);
    r.number(s, sp, "ball_radius", v.ball_radius, false, kPositive);
  });
  r.array(j, p, "guns", e.guns, [&](const Json& s, const std::string& sp, GunSettings& v) {
    if (!r.object(s, sp, {"at", "turn", "bullets", "interval", "delay"})) return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "turn", v.turn);
    r.integer(s, sp, "bullets", v.bullets, 1, 32);
    r.number(s, sp, "interval", v.interval, false, kPositive);
    r.number(s, sp, "delay", v.delay, false, kNonNegative);
  });
  // Shared by boost pads, slime and pushers, so a key or limit changed here changes for all three.
  auto pad = [&](const Json& s, const std::string& sp, PadSettings& v) {
    if (!r.object(s, sp, {"at", "turn", "size"})) return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "turn", v.turn);
    r.vec3(s, sp, "size", v.size, false, kPositive);
  };
  // Shared by boost discs and bumpers in the same way.
  auto round = [&](const Json& s, const std::string& sp, RoundSettings& v) {
    if (!r.object(s, sp, {"at", "radius"})) return;
    r.vec3(s, sp, "at", v.at, true);
    r.number(s, sp, "radius", v.radius, false, kPositive);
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
    r.vec3(s, sp, "size", v.box.size, false, kPositive);
    // A zone without "next" is accepted here. Whether it needs a successor depends on whether bots
    // can reach it, which `check_course` finds out once all elements are read.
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
    r.vec3(h, hp, "size", v.box.size, false, kPositive);
    // Keeps the fact that the file gave a position, because the value of `sign_at` alone cannot
    // tell a given position from the default.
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

}  // namespace

// Only text that is not valid JSON or a root that is no object ends the work early. Other errors
// are collected to the end.
CourseReadResult CourseFile::parse(std::string_view text, const std::string& file) {
  CourseReadResult result;
  Reader r(file, result.errors);
  std::string parse_error;
  const std::optional<Json> doc = engine::parse_json(text, &parse_error);
  if (!doc) {
    r.fail("", "not valid JSON: " + parse_error);
    return result;
  }
  const Json& j = *doc;
  CourseSettings c;
  c.round = kUnknownRound;  // until the file names a good one
  if (!r.object(j, "",
                {"name", "round", "theme", "spawn_points", "finish", "catch_depth", "elements"}))
    return result;
  r.string(j, "", "name", c.name, true);
  if (const Json* round = r.member(j, "", "round", true)) {
    // The tutorial becomes -1, the value `spawn_points_needed` knows it by. Numbers are compared
    // as wide integers before they are narrowed to int.
    if (round->is_string() && round->get<std::string>() == "tutorial")
      c.round = -1;
    else if (round->is_number_integer() && round->get<long long>() >= 0 &&
             round->get<long long>() <= 3)
      c.round = round->get<int>();
    else {
      c.round = kUnknownRound;
      // A wrong string is shown in quotes and anything else as its JSON text, so 7 ends the line
      // with "got 7".
      r.fail("/round",
             "expected \"tutorial\" or a round number from 0 to 3, got " +
                 (round->is_string() ? "\"" + round->get<std::string>() + "\"" : round->dump()));
    }
  }
  // The theme and each colour in it are optional; whatever is left out keeps its default.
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
      r.number(*finish, "/finish", "width", c.finish.width, false, kPositive);
      r.number(*finish, "/finish", "height", c.finish.height, false, kPositive);
      r.number(*finish, "/finish", "depth", c.finish.depth, false, kPositive);
    }
  }
  r.number(j, "", "catch_depth", c.catch_depth, false, kPositive);
  r.array(
      j, "", "elements", c.elements,
      [&](const Json& e, const std::string& ep, ElementSettings& out) {
        read_element(r, e, ep, out);
      },
      true);
  // Since `array` adds a record for every entry, good or bad, an empty list here means the JSON
  // array itself was empty.
  if (j.contains("elements") && j["elements"].is_array() && c.elements.empty())
    r.fail("/elements", "a course needs at least one element");
  // Runs even after earlier errors, so faults across the course appear in the same report. The
  // flag tells an empty array, which is counted, from a missing one.
  check_course(r, c, j.contains("spawn_points") && j["spawn_points"].is_array());
  // The only place that sets the course, so a result holds either a course without errors or
  // errors without a course.
  if (result.errors.empty()) result.course = std::move(c);
  return result;
}

CourseReadResult CourseFile::read(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, with no line ending conversion on platforms that
  // would do one.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CourseReadResult result;
    result.errors.push_back(path.string() + ": cannot be read");
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The path goes along as the file name that starts each error line.
  return parse(text.str(), path.string());
}

}  // namespace content
