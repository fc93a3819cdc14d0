#include "engine/storage/json.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/core/utf8.h"

namespace engine {

namespace {

// The pointer leads into `object` and holds only while that is unchanged. A member that is JSON
// null still gives a non-null pointer; the callers' type checks refuse it.
const Json* find_member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

// The value of the four hex digits at `at`, or -1 when there are not four there.
int hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  int v = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const char c = s[k];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return -1;
    // Each digit shifts the earlier ones up by four bits: "00e9" gives 14 * 16 + 9 = 233.
    v = v * 16 + d;
  }
  return v;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `t` is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  // A leading zero stands alone: for "01" the scan stops after the 0, and the final length check
  // refuses it.
  if (i < t.size() && t[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// Whether the JSON number `t` is beyond the range of a double (the parser refuses those).
bool overflows_double(std::string_view t) {
  // strtod also accepts forms JSON lacks, such as "inf" or hex, so the syntax is checked first.
  if (!is_json_number(t)) return false;
  const std::string copy(t);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  // ERANGE alone is not enough, as underflow may set it too: "1e-400" ends near zero and is kept,
  // while "1e400" becomes infinite.
  return errno == ERANGE && std::isinf(v);
}

// How a long number is quoted in a log line.
std::string shortened(std::string_view t) {
  return t.size() <= 24 ? std::string(t) : std::string(t.substr(0, 20)) + "...";
}

}  // namespace

std::string mend_json_text(std::string_view text, std::vector<std::string>& mends) {
  std::string valid;
  std::string_view src = text;
  if (!utf8::is_valid(text)) {
    valid = utf8::sanitize(text);
    src = valid;
    mends.push_back("bytes that are not UTF-8 were replaced with U+FFFD");
  }
  std::string out;
  out.reserve(src.size());
  int surrogates = 0;
  int controls = 0;
  std::vector<std::string> huge;
  bool in_string = false;
  for (std::size_t i = 0; i < src.size();) {
    const char c = src[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\' && i + 1 < src.size() && src[i + 1] == 'u') {
        const int unit = hex4(src, i + 2);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          const bool paired = i + 8 <= src.size() && src[i + 6] == '\\' && src[i + 7] == 'u' &&
                              hex4(src, i + 8) >= 0xDC00 && hex4(src, i + 8) <= 0xDFFF;
          if (paired) {
            out.append(src.substr(i, 12));
            i += 12;
            continue;
          }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
          out += "\\ufffd";
          i += 6;
          ++surrogates;
          continue;
        }
        out.append(src.substr(i, 2));  // any other code unit: its digits follow as plain text
        i += 2;
        continue;
      } else if (c == '\\') {
        // Any other escape is two characters; the second may be a quote that does not end it.
        out.append(src.substr(i, std::min<std::size_t>(2, src.size() - i)));
        i += 2;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        // A control character JSON wants escaped (a damaged name): the escape keeps it.
        static const char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
        ++controls;
        ++i;
        continue;
      }
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '-' || is_digit(c)) {
      std::size_t j = i;
      while (j < src.size() && (is_digit(src[j]) || src[j] == '-' || src[j] == '+' ||
                                src[j] == '.' || src[j] == 'e' || src[j] == 'E'))
        ++j;
      const std::string_view token = src.substr(i, j - i);
      if (overflows_double(token)) {
        out += token[0] == '-' ? "-1.7976931348623157e308" : "1.7976931348623157e308";
        if (huge.size() < 3) huge.push_back(shortened(token));
      } else {
        out.append(token);
      }
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  if (surrogates > 0)
    mends.push_back(
        std::to_string(surrogates) +
        (surrogates == 1 ? " escaped lone surrogate was" : " escaped lone surrogates were") +
        " replaced with U+FFFD");
  if (controls > 0)
    mends.push_back(std::to_string(controls) +
                    (controls == 1 ? " control character in a string was"
                                   : " control characters in strings were") +
                    " escaped");
  if (!huge.empty()) {
    std::string list;
    for (const auto& h : huge) list += (list.empty() ? "" : ", ") + h;
    mends.push_back("numbers too large for a double were read as the largest one (" + list + ")");
  }
  return out;
}

std::string to_json_string(const Json& value) {
  // Compact output on one line with non-ASCII characters left unescaped. The replace handler turns
  // invalid UTF-8 into U+FFFD, where the default one would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// The readable part of a parser exception: nlohmann prefixes "[json.exception.parse_error.101] ".
std::string readable(const std::exception& e) {
  const std::string what = e.what();
  const auto end = what.find("] ");
  return end == std::string::npos ? what : what.substr(end + 2);
}

// Builds the document from the parser's events. nlohmann's own builder inserts each member with a
// search of the members before it (an ordered object is a vector), which makes an object of n
// members cost n^2; this one indexes the keys of a large object instead. A repeated key keeps its
// first place and takes its last value, as nlohmann's builder does. It also refuses values nested
// deeper than kMaxJsonDepth, so no reader (and no destructor or dump) ever recurses that deep.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
 public:
  // Objects with fewer members than this are searched; larger ones get a key index.
  static constexpr std::size_t kIndexFrom = 16;

  explicit DocumentBuilder(Json& root) : root_(root) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }  // JSON text holds none

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    Level& level = stack_.back();
    // The ordered object is a vector of members; its own operator[] takes keys, not places.
    Json::object_t::Container& members = level.value->get_ref<Json::object_t&>();
    if (level.index.empty()) {
      for (auto& member : members)
        if (member.first == k) {
          target_ = &member.second;
          return true;
        }
      members.emplace_back(k, Json());
      target_ = &members.back().second;
      if (members.size() >= kIndexFrom)
        for (std::size_t i = 0; i < members.size(); ++i) level.index.emplace(members[i].first, i);
      return true;
    }
    const auto [it, added] = level.index.emplace(k, members.size());
    if (added) members.emplace_back(std::move(k), Json());
    target_ = &members[it->second].second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = readable(e);
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  struct Level {
    Json* value;
    std::unordered_map<std::string, std::size_t> index;  // filled once an object grows large
  };

  // Where the next value goes: the root, the member just named, or the end of the open array.
  Json* slot(Json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& open = *stack_.back().value;
    if (open.is_array()) {
      Json::array_t& items = open.get_ref<Json::array_t&>();
      items.push_back(std::move(v));
      return &items.back();
    }
    *target_ = std::move(v);
    return target_;
  }

  bool put(Json&& v) {
    slot(std::move(v));
    return true;
  }

  bool open(Json&& container) {
    if (stack_.size() >= kMaxJsonDepth) {
      error_ = "values are nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    stack_.push_back({slot(std::move(container)), {}});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Level> stack_;
  Json* target_ = nullptr;
  std::string error_;
};

// Reads well-formed JSON straight into a document, for the common case: the game's own files, read
// at every start. It gives up on anything it does not read exactly as nlohmann does (a parse
// error, a \u escape, a long whole number, a byte order mark, nesting past kMaxJsonDepth), and
// the caller then reads the text with nlohmann, which also words the error. What it does read
// equals nlohmann's document: a whole number is unsigned unless it has a minus sign, a repeated
// key keeps its first place and takes its last value, strings are well-formed UTF-8.
class FastReader {
 public:
  explicit FastReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Whether the whole text is one value, read into `out`.
  bool document(Json& out) {
    if (!value(out, 0)) return false;
    space();
    return p_ == end_;
  }

 private:
  void space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  bool value(Json& out, std::size_t depth) {
    space();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return literal("true");
      case 'f':
        out = false;
        return literal("false");
      case 'n':
        out = nullptr;
        return literal("null");
      default:
        return number(out);
    }
  }

  // Containers are read onto the reader's stacks of values and members and moved into a vector of
  // their size once they close: one allocation each, not one per doubling.
  bool object(Json& out, std::size_t depth) {
    if (depth >= kMaxJsonDepth) return false;
    ++p_;  // '{'
    const std::size_t base = members_.size();
    std::unordered_map<std::string, std::size_t> index;  // once the object grows large
    space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = Json::object();
      return true;
    }
    for (;;) {
      space();
      std::string key;
      if (p_ == end_ || *p_ != '"' || !string(key)) return false;
      space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      Json v;
      if (!value(v, depth + 1)) return false;
      // A repeated key keeps its first place and takes its last value.
      std::size_t at = members_.size();
      if (index.empty()) {
        for (std::size_t i = base; i < members_.size(); ++i)
          if (members_[i].first == key) at = i;
      } else if (const auto it = index.find(key); it != index.end()) {
        at = it->second;
      }
      if (at < members_.size()) {
        members_[at].second = std::move(v);
      } else {
        if (!index.empty()) index.emplace(key, at);
        members_.emplace_back(std::move(key), std::move(v));
        if (index.empty() && members_.size() - base >= kIndexFrom)
          for (std::size_t i = base; i < members_.size(); ++i) index.emplace(members_[i].first, i);
      }
      space();
      if (p_ == end_) return false;
      if (*p_ == '}') break;
      if (*p_++ != ',') return false;
    }
    ++p_;
    out = Json::object();
    Json::object_t::Container& members = out.get_ref<Json::object_t&>();
    members.reserve(members_.size() - base);
    for (std::size_t i = base; i < members_.size(); ++i)
      members.emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    members_.resize(base);
    return true;
  }

  bool array(Json& out, std::size_t depth) {
    if (depth >= kMaxJsonDepth) return false;
    ++p_;  // '['
    const std::size_t base = items_.size();
    space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out = Json::array();
      return true;
    }
    for (;;) {
      Json v;
      if (!value(v, depth + 1)) return false;
      items_.push_back(std::move(v));
      space();
      if (p_ == end_) return false;
      if (*p_ == ']') break;
      if (*p_++ != ',') return false;
    }
    ++p_;
    out = Json::array();
    Json::array_t& items = out.get_ref<Json::array_t&>();
    items.assign(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(base)),
                 std::make_move_iterator(items_.end()));
    items_.resize(base);
    return true;
  }

  // The string at `p_` (its opening quote), unescaped into `out`.
  bool string(std::string& out) {
    out.clear();
    ++p_;  // '"'
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80)
        ++p_;
      out.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;  // a control character must be escaped
      if (c >= 0x80) {
        const std::size_t n = utf8_sequence();
        if (n == 0) return false;
        out.append(p_, n);
        p_ += n;
        continue;
      }
      // An escape.
      if (++p_ == end_) return false;
      switch (*p_++) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        default:
          return false;  // \u (surrogates and all) and bad escapes: nlohmann's to read
      }
    }
  }

  // The length of the well-formed UTF-8 sequence at `p_` (a lead byte of 0x80 or more), or 0.
  std::size_t utf8_sequence() const {
    const auto at = [&](std::size_t k) {
      return p_ + k < end_ ? static_cast<unsigned char>(p_[k]) : 0u;
    };
    const unsigned b0 = at(0), b1 = at(1);
    const auto cont = [](unsigned b) { return b >= 0x80 && b <= 0xBF; };
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(b1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
      const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80, hi = b0 == 0xED ? 0x9F : 0xBF;
      return b1 >= lo && b1 <= hi && cont(at(2)) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
      const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80, hi = b0 == 0xF4 ? 0x8F : 0xBF;
      return b1 >= lo && b1 <= hi && cont(at(2)) && cont(at(3)) ? 4 : 0;
    }
    return 0;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // A number in JSON's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !digit(*p_)) return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      if (++p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      if (++p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (whole) {
      // Up to 18 digits fit both 64-bit kinds; longer ones are nlohmann's to sort out.
      const char* digits = start + (negative ? 1 : 0);
      if (p_ - digits > 18) return false;
      std::uint64_t v = 0;
      for (const char* d = digits; d != p_; ++d) v = v * 10 + static_cast<std::uint64_t>(*d - '0');
      if (negative)
        out = -static_cast<std::int64_t>(v);
      else
        out = v;
      return true;
    }
    double d = 0;
#if defined(__cpp_lib_to_chars)
    const auto [last, ec] = std::from_chars(start, p_, d);
    if (ec != std::errc() || last != p_ || !std::isfinite(d)) return false;
#else
    // A standard library without floating-point from_chars (the browser build's): strtod, over
    // the number the grammar above checked (the game never changes the C locale).
    const std::string token(start, p_);
    char* last = nullptr;
    errno = 0;
    d = std::strtod(token.c_str(), &last);
    if (errno != 0 || last != token.c_str() + token.size() || !std::isfinite(d)) return false;
#endif
    out = d;
    return true;
  }

  static constexpr std::size_t kIndexFrom = DocumentBuilder::kIndexFrom;

  const char* p_;
  const char* end_;
  std::vector<Json> items_;                            // of the arrays still open
  std::vector<std::pair<std::string, Json>> members_;  // of the objects still open
};

}  // namespace

std::optional<Json> parse_json(std::string_view text, std::string* error) {
  {
    Json doc;
    if (FastReader(text).document(doc)) return doc;
  }
  try {
    Json doc;
    DocumentBuilder builder(doc);
    if (Json::sax_parse(text.begin(), text.end(), &builder)) return doc;
    if (error) *error = builder.error();
    return std::nullopt;
  } catch (const Json::exception& e) {
    // Never an abort, whatever the text holds.
    if (error) *error = readable(e);
    return std::nullopt;
  }
}

namespace {

// Reads values one at a time out of damaged text, for `salvage_json_members`.
class SalvageReader {
 public:
  explicit SalvageReader(std::string_view text) : t_(text) {}

  void skip_space(std::size_t& i) const {
    while (i < t_.size() && (t_[i] == ' ' || t_[i] == '\t' || t_[i] == '\n' || t_[i] == '\r')) ++i;
  }

  // Whether the value that ended at `i` is followed by what ends a member: `,`, `}` or the end.
  bool ends_member(std::size_t i) const {
    skip_space(i);
    return i >= t_.size() || t_[i] == ',' || t_[i] == '}';
  }

  // A string, number or literal at `i`; on success `i` is just past it.
  std::optional<Json> scalar(std::size_t& i) const {
    if (i >= t_.size()) return std::nullopt;
    std::size_t j = i;
    if (t_[j] == '"') {
      for (++j; j < t_.size() && t_[j] != '"'; ++j)
        if (t_[j] == '\\') ++j;
      if (j >= t_.size()) return std::nullopt;  // no closing quote
      ++j;
    } else {
      while (j < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[j])) || t_[j] == '-' ||
                               t_[j] == '+' || t_[j] == '.'))
        ++j;
      if (j == i) return std::nullopt;
    }
    std::optional<Json> v = parse_json(t_.substr(i, j - i));
    if (!v || v->is_structured()) return std::nullopt;
    i = j;
    return v;
  }

  // An array of scalars at `i` (just past its `[`), read entry by entry: an entry that cannot be
  // read is null, and an array whose end is lost keeps the entries before the loss.
  Json array(std::size_t i) const {
    Json items = Json::array();
    for (;;) {
      skip_space(i);
      if (i >= t_.size() || t_[i] == ']') return items;
      std::size_t at = i;
      std::optional<Json> v = scalar(at);
      skip_space(at);
      if (v && at < t_.size() && t_[at] == ':') return items;  // the next member's key: `]` is lost
      if (!v) {
        // Skip the damage up to the next separator.
        at = i + 1;
        while (at < t_.size() && t_[at] != ',' && t_[at] != ']' && t_[at] != '"') ++at;
        if (at < t_.size() && t_[at] == '"') return items;  // damage ran into the next member
      }
      items.push_back(v ? std::move(*v) : Json(nullptr));
      skip_space(at);
      if (at < t_.size() && t_[at] == ',') {
        i = at + 1;
        continue;
      }
      return items;  // `]`, the end, or damage where a separator belonged
    }
  }

  // The value of the member keyed `"name"` at `key` (the opening quote), if it reads.
  std::optional<Json> member_at(std::size_t key, std::string_view name) const {
    std::size_t i = key + name.size() + 2;
    skip_space(i);
    if (i >= t_.size() || t_[i] != ':') return std::nullopt;
    ++i;
    skip_space(i);
    if (i < t_.size() && t_[i] == '[') return array(i + 1);
    std::optional<Json> v = scalar(i);
    if (!v || !ends_member(i)) return std::nullopt;
    return v;
  }

 private:
  std::string_view t_;
};

}  // namespace

Json salvage_json_members(std::string_view text, std::initializer_list<std::string_view> names) {
  const SalvageReader reader(text);
  Json found = Json::object();
  for (const std::string_view name : names) {
    const std::string key = "\"" + std::string(name) + "\"";
    // As the parser does with a repeated key, the last one that reads wins.
    std::optional<Json> value;
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1))
      if (std::optional<Json> v = reader.member_at(at, name)) value = std::move(v);
    if (value) found[std::string(name)] = std::move(*value);
  }
  return found;
}

bool read_member(const Json& object, std::string_view name, bool& out) {
  const Json* m = find_member(object, name);
  if (!m || !m->is_boolean()) return false;
  out = m->get<bool>();
  return true;
}

bool read_member(const Json& object, std::string_view name, int& out) {
  const Json* m = find_member(object, name);
  if (!m) return false;
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // int64 range would turn negative when read as int64.
  if (m->is_number_unsigned()) {
    const auto v = m->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  // Floats are refused even when whole, so 3.0 does not read as 3; read_saturated accepts it.
  if (!m->is_number_integer()) return false;
  const auto v = m->get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// Differs from read_member in clamping instead of refusing: 3000000000 gives 2147483647 and
// -3000000000 gives -2147483648.
bool read_saturated(const Json& object, std::string_view name, int& out) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  const Json* m = find_member(object, name);
  if (!m) return false;
  if (m->is_number_unsigned()) {
    const auto v = m->get<std::uint64_t>();
    out = v > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<int>(v);
    return true;
  }
  if (m->is_number_integer()) {
    const auto v = m->get<std::int64_t>();
    out = v < kMin ? kMin : v > kMax ? kMax : static_cast<int>(v);
    return true;
  }
  // Integers too long for 64 bits also arrive here, since the parser stores them as doubles.
  if (!m->is_number_float()) return false;
  const double v = m->get<double>();
  // A fraction is refused rather than rounded: 5.0 passes, 2.5 does not.
  if (!std::isfinite(v) || v != std::floor(v)) return false;
  // The limits are compared before the cast, because converting a double outside the int range is
  // undefined.
  out = v <= static_cast<double>(kMin)   ? kMin
        : v >= static_cast<double>(kMax) ? kMax
                                         : static_cast<int>(v);
  return true;
}

bool read_member(const Json& object, std::string_view name, std::string& out) {
  const Json* m = find_member(object, name);
  if (!m || !m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

}  // namespace engine
