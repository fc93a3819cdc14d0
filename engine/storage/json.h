#pragma once
// JSON for plain records: members keep their declared order and output is compact, so a record
// written twice reads the same byte for byte.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A JSON value whose object members keep their insertion order.
using Json = nlohmann::ordered_json;

/// `value` as compact JSON (no spaces, no line breaks). Bytes that are not valid UTF-8 in strings
/// become U+FFFD instead of failing, so a record can always be saved.
std::string to_json_string(const Json& value);

/// The JSON value in `text`, or nothing when it is not valid JSON or holds a number too large for
/// a double (then `error`, when given, says why in one line). Never throws.
std::optional<Json> parse_json(std::string_view text, std::string* error = nullptr);

/// `text` mended so that the damage a stored record picks up does not cost the whole record:
/// bytes that are not UTF-8 become U+FFFD, an escaped lone surrogate (a high one without its low
/// pair, or a low one alone) becomes the escape of U+FFFD, and a number too large for a double
/// becomes the largest double of its sign. Everything else is kept byte for byte. Each kind of mend
/// made is named once in `mends`.
std::string mend_json_text(std::string_view text, std::vector<std::string>& mends);

/// Reads member `name` of `object` into `out` when it is present and a boolean.
bool read_member(const Json& object, std::string_view name, bool& out);
/// Reads member `name` of `object` into `out` when it is present and an integer that fits an int.
bool read_member(const Json& object, std::string_view name, int& out);
/// Reads member `name` of `object` into `out` when it is present and a whole number (written as an
/// integer or as a float without a fraction); one beyond the int range reads as the nearest end of
/// it, as a count that can only be stored, never wrapped.
bool read_saturated(const Json& object, std::string_view name, int& out);
/// Reads member `name` of `object` into `out` when it is present and a string.
bool read_member(const Json& object, std::string_view name, std::string& out);

}  // namespace engine
