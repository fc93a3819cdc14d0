// The UTF-8 cleaning the profile and the UI rely on: whatever the bytes, cleaned text is valid
// UTF-8, cleaning twice changes nothing, valid text is never touched, and JSON mending never breaks
// text the parser already took.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/storage/json.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace utf8 = engine::utf8;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string clean = utf8::sanitize(text);
  fuzz::check(utf8::is_valid(clean));
  fuzz::check(utf8::sanitize(clean) == clean);
  if (utf8::is_valid(text)) fuzz::check(clean == text);
  const std::vector<char32_t> cps = utf8::decode(text);
  fuzz::check(cps.size() == utf8::length(text));
  fuzz::check(utf8::encode(cps) == clean);
  const std::size_t keep = size % 7;
  const std::string cut = utf8::truncate(text, keep);
  fuzz::check(utf8::is_valid(cut) && utf8::length(cut) == std::min(keep, cps.size()));

  std::vector<std::string> mends;
  const std::string mended = engine::mend_json_text(text, mends);
  fuzz::check(utf8::is_valid(mended));
  fuzz::check(mends.empty() == (mended == text));
  std::vector<std::string> again;
  fuzz::check(engine::mend_json_text(mended, again) == mended && again.empty());
  const auto raw = engine::parse_json(text);
  const auto fixed = engine::parse_json(mended);
  if (raw) fuzz::check(fixed && *fixed == *raw);  // text the parser took needs no mending
  if (fixed) {
    // A mended record serialises to text that parses back to the same value.
    const auto back = engine::parse_json(engine::to_json_string(*fixed));
    fuzz::check(back && *back == *fixed);
  }
  return 0;
}
