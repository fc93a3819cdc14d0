#include "engine/storage/json.h"

#include <cstdint>
#include <limits>

namespace engine {

namespace {

const Json* find_member(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string to_json_string(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> parse_json(std::string_view text, std::string* error) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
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

bool read_member(const Json& object, std::string_view name, std::string& out) {
  const Json* m = find_member(object, name);
  if (!m || !m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

}  // namespace engine
