#include "engine/storage/json.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/core/utf8.h"

namespace engine {

namespace {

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
  if (!is_json_number(t)) return false;
  const std::string copy(t);
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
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
  if (!huge.empty()) {
    std::string list;
    for (const auto& h : huge) list += (list.empty() ? "" : ", ") + h;
    mends.push_back("numbers too large for a double were read as the largest one (" + list + ")");
  }
  return out;
}

std::string to_json_string(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> parse_json(std::string_view text, std::string* error) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Syntax errors and numbers too large for a double (out_of_range) alike: never an abort.
    // nlohmann prefixes "[json.exception.parse_error.101] "; the rest is the readable part.
    if (error) {
      const std::string what = e.what();
      const auto end = what.find("] ");
      *error = end == std::string::npos ? what : what.substr(end + 2);
    }
    return std::nullopt;
  }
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
  if (m->is_number_unsigned()) {
    const auto v = m->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (!m->is_number_integer()) return false;
  const auto v = m->get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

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
  if (!m->is_number_float()) return false;
  const double v = m->get<double>();
  if (!std::isfinite(v) || v != std::floor(v)) return false;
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
