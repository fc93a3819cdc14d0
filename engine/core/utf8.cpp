/*
 * Converts between UTF-8 bytes and code points through one strict decoder, `next()`, and one
 * encoder, `append()`. `next()` moves its index by at least one byte per call, which is what ends
 * the loops over text here. Decoding and encoding again replaces bad bytes, so the result can be
 * longer than the input.
 */
#include "engine/core/utf8.h"

namespace engine::utf8 {

namespace {
/// Decodes one code point at `i`, advancing `i`; invalid input consumes one byte and gives U+FFFD.
char32_t next(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  // Smallest code point that needs this many bytes; anything lower is an overlong form. C0 80
  // decodes to 0, below 0x80, and is rejected.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut off by the end of the text gives up only its lead byte, so E2 82 alone yields
  // two U+FFFD.
  if (i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    // Skipping just the lead byte keeps what follows: E2 41 42 gives U+FFFD, then A and B.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}
}  // namespace

char32_t decode_next(std::string_view text, std::size_t& i) {
  return next(text, i);
}

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  // A code point takes at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next(text, i));
  return out;
}

void append(std::string& out, char32_t cp) {
  // Replaced before the length is chosen, so a bad value is written as the three bytes of U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string encode(const std::vector<char32_t>& cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) append(out, cp);
  return out;
}

bool is_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t cp = next(text, i);
    // A genuine U+FFFD in the input takes three bytes; a replacement for a bad byte takes one.
    if (cp == kReplacement && i - at == 1) return false;
  }
  return true;
}

std::string sanitize(std::string_view text) {
  if (is_valid(text)) return std::string(text);
  return encode(decode(text));
}

std::size_t length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) next(text, i);
  return n;
}

std::string truncate(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t n = 0;
  // The limit counts code points, not bytes, so a multi-byte character is never split.
  for (std::size_t i = 0; i < text.size() && n < max_chars; ++n) append(out, next(text, i));
  return out;
}

}  // namespace engine::utf8
