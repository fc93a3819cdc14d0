#pragma once
// UTF-8 helpers for text that comes from the player or the platform. Invalid bytes never pass
// through: each one decodes as U+FFFD, so every string these functions return is valid UTF-8 (the
// JSON writer and the font rely on that).

#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

/// The replacement character that stands for an invalid byte.
inline constexpr char32_t kReplacement = 0xFFFD;

/// The code points of `text`; each invalid byte gives one U+FFFD.
std::vector<char32_t> decode(std::string_view text);
/// The code point that starts at byte `i` of `text` (which must be inside it), moving `i` past
/// it; an invalid byte gives U+FFFD and moves one byte. Walks a string without a list.
char32_t decode_next(std::string_view text, std::size_t& i);
/// Appends the UTF-8 form of `cp` (surrogates and values past U+10FFFF become U+FFFD).
void append(std::string& out, char32_t cp);
/// UTF-8 of a list of code points.
std::string encode(const std::vector<char32_t>& cps);
/// Whether `text` is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid(std::string_view text);
/// `text` with every invalid byte replaced by U+FFFD.
std::string sanitize(std::string_view text);
/// Number of characters (code points) in `text`, counting each invalid byte as one.
std::size_t length(std::string_view text);
/// The first `max_chars` characters of `text` (sanitised).
std::string truncate(std::string_view text, std::size_t max_chars);

}  // namespace engine::utf8
