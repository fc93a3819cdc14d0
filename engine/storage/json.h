#pragma once
// JSON for plain records: members keep their declared order and output is compact, so a record
// written twice reads the same byte for byte.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A JSON value whose object members keep their insertion order.
using Json = nlohmann::ordered_json;

/// `value` as compact JSON (no spaces, no line breaks). Bytes that are not valid UTF-8 in strings
/// become U+FFFD instead of failing, so a record can always be saved.
std::string to_json_string(const Json& value);

/// The JSON value in `text`, or nothing when it is not valid JSON (then `error`, when given, says
/// why in one line).
std::optional<Json> parse_json(std::string_view text, std::string* error = nullptr);

/// Reads member `name` of `object` into `out` when it is present and a boolean.
bool read_member(const Json& object, std::string_view name, bool& out);
/// Reads member `name` of `object` into `out` when it is present and an integer that fits an int.
bool read_member(const Json& object, std::string_view name, int& out);
/// Reads member `name` of `object` into `out` when it is present and a string.
bool read_member(const Json& object, std::string_view name, std::string& out);

}  // namespace engine
