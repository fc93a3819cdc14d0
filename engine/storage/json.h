#pragma once
// JSON for plain records: members keep their declared order and output is compact, so a record
// written twice reads the same byte for byte.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <initializer_list>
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

/// How deep arrays and objects may nest in text `parse_json` reads. The game's files nest a few
/// levels; the limit keeps a crafted file from exhausting the stack of whatever walks the value.
inline constexpr std::size_t kMaxJsonDepth = 64;

/// The JSON value in `text`, or nothing when it is not valid JSON, holds a number too large for a
/// double or nests deeper than kMaxJsonDepth (then `error`, when given, says why in one line).
/// Never throws; time and memory grow linearly with the text.
std::optional<Json> parse_json(std::string_view text, std::string* error = nullptr);

/// `text` mended so that the damage a stored record picks up does not cost the whole record:
/// bytes that are not UTF-8 become U+FFFD, an escaped lone surrogate (a high one without its low
/// pair, or a low one alone) becomes the escape of U+FFFD, a control character inside a string
/// becomes its escape, and a number too large for a double becomes the largest double of its sign.
/// Everything else is kept byte for byte. Each kind of mend made is named once in `mends`.
std::string mend_json_text(std::string_view text, std::vector<std::string>& mends);

/// What can still be read of the members `names` of an object whose text the parser refuses (a
/// flipped byte, a lost `}`, a quote gone): each member is looked for by its key and read on its
/// own, so damage costs the member it hits and no other. A member's value must be a string, a
/// number or a literal followed by `,`, `}` or the end, or an array of those, read entry by entry
/// (an entry that cannot be read is null; an array whose `]` is lost keeps the entries before
/// it). Members that cannot be read are left out. Values the text repeats take the last readable.
Json salvage_json_members(std::string_view text, std::initializer_list<std::string_view> names);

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
